// A hostile or broken level-group reply of the secure server. The first
// byte picks the group ('1' to '5' name it, other bytes count on from
// there), the rest is the reply as it arrived. A reply that
// is taken fills only the group's own levels, and only with enemy kinds.

#include "objects/EnemyKind.h"
#include "online/LevelGroupDownload.h"
#include "tests/fuzz/FuzzInput.h"

using FuzzInput::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // 255, a multiple of five, keeps the sum positive.
    int group = 1 + (int(data[0]) - '1' + 255) % LEVEL_GROUPS;
    CLevelSequences levels;
    if (!parseLevelGroupReply(FuzzInput::text(data + 1, size - 1), group, levels))
        return 0;
    for (const auto& [level, kinds] : levels) {
        require(level >= firstDownloadedLevel(group) && level <= LEVELS_PER_GROUP * group);
        require(!kinds.empty());
        for (int kind : kinds)
            require(kind >= 1 && kind <= ENEMY_KIND_COUNT);
    }
    return 0;
}

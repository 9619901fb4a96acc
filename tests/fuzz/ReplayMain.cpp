// Replays inputs through a fuzz target once, in the ordinary build: every
// file named, and every file in every folder named (folders that do not
// exist are passed over, so generated seeds may be missing in one build).
// A target that trips on an input crashes or aborts here as under the
// fuzzer; none at all to replay is an error too.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsIn(const fs::path& place)
{
    std::vector<fs::path> inputs;
    if (fs::is_regular_file(place))
        inputs.push_back(place);
    else if (fs::is_directory(place))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(place))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
    return inputs;
}

void replay(const fs::path& input)
{
    std::ifstream in(input, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Named first, so that the last line before a crash tells which input.
    std::printf("replaying %s\n", input.c_str());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& input : inputsIn(argv[i])) {
            replay(input);
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}

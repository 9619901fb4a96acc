#include "tools/assets/TexturePaint.h"

#include <thread>
#include <vector>

void generateTextures()
{
    // The families are independent; painting them side by side keeps the
    // build short. Every picture's bytes depend only on its own painting.
    std::vector<std::thread> painters;
    painters.emplace_back([] {
        generateEffectTextures();
        generateInterfaceTextures();
    });
    painters.emplace_back(generateBodyTextures);
    for (int g = 1; g <= 5; ++g)
        painters.emplace_back(generateFloorTextures, g);
    for (std::thread& t : painters)
        t.join();
}

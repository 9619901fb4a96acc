#include "tools/assets/TexturePaint.h"

void generateTextures()
{
    generateEffectTextures();
    generateInterfaceTextures();
    generateBodyTextures();
    generateFloorTextures();
}

#pragma once
// A game folder whose title-menu archives hold one material each
// ("menu_mm", "menu_logo"), and the resource-set loader, so that the end of
// the intro and a return to the title load the title's set as the game
// does, without the game's pictures.

#include "app/Application.h"
#include "resources/ResourceSetLoader.h"
#include "resources/ScrambledZip.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <OgreArchiveManager.h>

#include <filesystem>
#include <string>

namespace TitleTest {

inline void useTitleArchives(const std::string& name)
{
    gBaseDir = TestSupport::makeScratchDir(name);
    std::filesystem::create_directories(gBaseDir + "res");
    for (const std::string archive : {"mm", "logo"})
        TestSupport::writeScrambledArchive(
            gBaseDir + "res/" + archive + ".oz",
            {{archive + ".material",
              "material menu_" + archive + "\n{\n technique\n {\n  pass\n  {\n  }\n }\n}\n"}});
    if (!gScrambledZipFactory) {
        gScrambledZipFactory = OGRE_NEW ScrambledZipFactory();
        Ogre::ArchiveManager::getSingleton().addArchiveFactory(gScrambledZipFactory);
    }
    if (!gResourceSetLoader)
        gResourceSetLoader = new CResourceSetLoader;
}

} // namespace TitleTest

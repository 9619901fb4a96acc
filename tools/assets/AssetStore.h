#pragma once
// Every generated member file by its exact name, and the bounds of every
// mesh (the textures are painted to fit the meshes' top views).

#include <OgreVector.h>

#include <map>
#include <string>

struct CMeshBounds {
    Ogre::Vector3 minimum;
    Ogre::Vector3 maximum;
    Ogre::Vector3 shift; // how far the mesh was moved after it was modelled
};

extern std::map<std::string, std::string> gMemberFiles;
extern std::map<std::string, CMeshBounds> gMeshBounds;
// The generator's input folder (data/assets).
extern std::string gDataDir;

// Adds a member; a second file of the same name is a fault of the generator.
void storeMember(const std::string& name, const std::string& bytes);

// Coverage (0..1) of the title lettering at model (x, z) of "logo.mesh",
// so that its picture follows the letters exactly.
float logoCoverage(float x, float z);

// The generators, run in this order.
void generateMeshes();
void generateTextures();
void generateScripts();

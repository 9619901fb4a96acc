#include "objects/ParticleSet.h"
#include "app/World.h"
#include "objects/FadeMaterials.h"

#include <OgreBillboardSet.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>

#include <string>

namespace {

// Four cells a row, two rows.
constexpr int ATLAS_COLUMNS = 4;
constexpr int ATLAS_ROWS = 2;

const Ogre::String PARTICLE_SET_TYPE = "ZelqarParticleSet";

// A billboard set sorts by view direction unless its billboards face the
// camera's position; these face its direction, as separate sets did, but
// sort by distance. Smoke covers what lies behind it, so the order shows.
class CParticleSet : public Ogre::BillboardSet {
public:
    CParticleSet(const Ogre::String& name, unsigned int poolSize) : Ogre::BillboardSet(name, poolSize) {}

    Ogre::SortMode _getSortMode() const override { return Ogre::SM_DISTANCE; }
};

class CParticleSetFactory : public Ogre::MovableObjectFactory {
public:
    const Ogre::String& getType() const override { return PARTICLE_SET_TYPE; }

protected:
    Ogre::MovableObject* createInstanceImpl(const Ogre::String& name, const Ogre::NameValuePairList* params) override
    {
        return new CParticleSet(name, unsigned(std::stoul(params->at("poolSize"))));
    }
};

CParticleSetFactory gParticleSetFactory;

} // namespace

Ogre::BillboardSet* createParticleSet(unsigned int poolSize)
{
    Ogre::Root& root = Ogre::Root::getSingleton();
    if (!root.hasMovableObjectFactory(PARTICLE_SET_TYPE))
        root.addMovableObjectFactory(&gParticleSetFactory);
    Ogre::NameValuePairList params = {{"poolSize", std::to_string(poolSize)}};
    auto* set = static_cast<Ogre::BillboardSet*>(gSceneManager->createMovableObject(PARTICLE_SET_TYPE, &params));
    set->setMaterial(materialOrStandIn("effects"));
    set->setSortingEnabled(true);
    set->setBounds(Ogre::AxisAlignedBox(Ogre::AxisAlignedBox::EXTENT_INFINITE), 0);
    return set;
}

// The whole cell: every picture has faded to nothing before its edge, so
// filtering across into the next cell adds nothing.
Ogre::FloatRect pictureRect(EffectPicture picture)
{
    const float column = float(picture % ATLAS_COLUMNS), row = float(picture / ATLAS_COLUMNS);
    return Ogre::FloatRect(column / ATLAS_COLUMNS, row / ATLAS_ROWS, (column + 1) / ATLAS_COLUMNS,
                           (row + 1) / ATLAS_ROWS);
}

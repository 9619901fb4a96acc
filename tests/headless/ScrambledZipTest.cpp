#include "resources/ScrambledZip.h"
#include "tests/support/HeadlessOgre.h"
#include "tests/support/Patience.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Watchdog.h"

#include <OgreArchiveManager.h>
#include <OgreException.h>
#include <OgreImage.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

using namespace TestSupport;

namespace {

const std::string MESH_BYTES(3000, 'm');

std::string longText()
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + " of a deflated member\n";
    return text;
}

const std::string MATERIAL_SCRIPT =
    "material oz_fixture_red\n{\n technique\n {\n  pass\n  {\n   lighting off\n  }\n }\n}\n";

std::vector<ArchiveMember> fixtureMembers()
{
    return {
        {"hero.mesh", MESH_BYTES, false},
        {"notes.txt", longText(), true},
        {"fixture.material", MATERIAL_SCRIPT, true},
        {"textures/", "", true},
        {"textures/panel.png", "not really a picture", false},
        {"materials/deep.material", "// nothing", true},
    };
}

class ScrambledZipTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        static ScrambledZipFactory* factory = nullptr;
        if (!factory) {
            factory = OGRE_NEW ScrambledZipFactory();
            Ogre::ArchiveManager::getSingleton().addArchiveFactory(factory);
        }
        dir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        path = dir + "fixture.oz";
        writeScrambledArchive(path, fixtureMembers());
    }

    Ogre::Archive* loadArchive() { return Ogre::ArchiveManager::getSingleton().load(path, "OZ", true); }

    static std::string readAll(const Ogre::DataStreamPtr& stream)
    {
        std::string bytes(stream->size(), '\0');
        size_t n = stream->read(&bytes[0], bytes.size());
        bytes.resize(n);
        return bytes;
    }

    std::string dir, path;
};

std::vector<std::string> sorted(const Ogre::StringVectorPtr& names)
{
    std::vector<std::string> result(names->begin(), names->end());
    std::sort(result.begin(), result.end());
    return result;
}

using Names = std::vector<std::string>;

} // namespace

TEST_F(ScrambledZipTest, ListsMembersByDirectoryAndDepth)
{
    Ogre::Archive* archive = loadArchive();
    EXPECT_EQ(archive->getType(), "OZ");
    EXPECT_EQ(sorted(archive->list(false, false)), (Names{"fixture.material", "hero.mesh", "notes.txt"}));
    EXPECT_EQ(sorted(archive->list(true, false)),
              (Names{"fixture.material", "hero.mesh", "materials/deep.material", "notes.txt",
                     "textures/panel.png"}));
    EXPECT_EQ(sorted(archive->list(false, true)), Names{"textures"});

    Ogre::FileInfoListPtr dirs = archive->listFileInfo(false, true);
    ASSERT_EQ(dirs->size(), 1u);
    EXPECT_EQ(dirs->front().basename, "textures");
    EXPECT_EQ(dirs->front().path, "");
    EXPECT_EQ(dirs->front().compressedSize, size_t(-1));

    Ogre::FileInfoListPtr files = archive->listFileInfo(true, false);
    auto panel = std::find_if(files->begin(), files->end(),
                              [](const Ogre::FileInfo& f) { return f.basename == "panel.png"; });
    ASSERT_NE(panel, files->end());
    EXPECT_EQ(panel->path, "textures/");
    EXPECT_EQ(panel->filename, "textures/panel.png");
    EXPECT_EQ(panel->uncompressedSize, 20u);

    // Loading again leaves the member list as it was.
    size_t before = archive->listFileInfo(true, true)->size();
    archive->load();
    EXPECT_EQ(archive->listFileInfo(true, true)->size(), before);
}

TEST_F(ScrambledZipTest, FindsTopLevelByBasenameAndAnyLevelByFullPath)
{
    Ogre::Archive* archive = loadArchive();
    EXPECT_EQ(sorted(archive->find("*.material", false)), Names{"fixture.material"});
    EXPECT_EQ(sorted(archive->find("*.MATERIAL", true)),
              (Names{"fixture.material", "materials/deep.material"}));
    EXPECT_EQ(sorted(archive->find("materials/*.material", false)), Names{"materials/deep.material"});
    EXPECT_EQ(archive->findFileInfo("materials/*.material", false)->front().basename, "deep.material");
    EXPECT_TRUE(archive->find("*.mesh", false, true)->empty());
}

TEST_F(ScrambledZipTest, ReadsStoredAndDeflatedMembersWithoutRegardToCase)
{
    Ogre::Archive* archive = loadArchive();
    EXPECT_TRUE(archive->exists("Hero.MESH"));
    EXPECT_FALSE(archive->exists("villain.mesh"));

    Ogre::DataStreamPtr mesh = archive->open("Hero.MESH");
    EXPECT_EQ(mesh->size(), MESH_BYTES.size());
    EXPECT_EQ(readAll(mesh), MESH_BYTES);
    EXPECT_TRUE(mesh->eof());

    Ogre::DataStreamPtr notes = archive->open("notes.txt");
    std::string text = longText();
    EXPECT_EQ(readAll(notes), text);
    notes->seek(100);
    EXPECT_EQ(notes->tell(), 100u);
    char chunk[10];
    ASSERT_EQ(notes->read(chunk, sizeof chunk), sizeof chunk);
    EXPECT_EQ(std::string(chunk, sizeof chunk), text.substr(100, 10));
    notes->skip(-26);
    EXPECT_EQ(notes->tell(), 84u);
    EXPECT_EQ(notes->getLine(), "line 3 of a deflated member");
    EXPECT_FALSE(notes->eof());
    notes->close();
}

TEST_F(ScrambledZipTest, MissingMemberIsLoggedAndRaisesNotFound)
{
    Ogre::Archive* archive = loadArchive();
    LogCapture log;
    EXPECT_THROW(archive->open("villain.mesh"), Ogre::FileNotFoundException);
    EXPECT_EQ(log.count(path + " - Unable to open file villain.mesh, error was '"), 1);
}

TEST_F(ScrambledZipTest, ModifiedTimeIsTheArchiveFilesAndZeroOnceItIsGone)
{
    Ogre::Archive* archive = loadArchive();
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(archive->getModifiedTime("anything at all"), status.st_mtime);
    std::filesystem::remove(path);
    EXPECT_EQ(archive->getModifiedTime("hero.mesh"), 0);
}

// The archive manager destroys an archive through the factory registered
// under the archive's own type.
TEST_F(ScrambledZipTest, ArchiveManagerCanUnloadIt)
{
    loadArchive();
    EXPECT_NO_THROW(Ogre::ArchiveManager::getSingleton().unload(path));
    EXPECT_EQ(Ogre::ArchiveManager::getSingleton().load(path, "OZ", true)->list()->size(), 5u);
}

// What the engine sees: a resource location whose scripts are parsed and
// whose top-level members open by name.
TEST_F(ScrambledZipTest, ServesAResourceGroup)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("OzFixture", true);
    groups.addResourceLocation(path, "OZ", "OzFixture", false);
    groups.initialiseResourceGroup("OzFixture");
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists("oz_fixture_red", "OzFixture"));
    EXPECT_EQ(readAll(groups.openResource("hero.mesh", "OzFixture")), MESH_BYTES);
    EXPECT_FALSE(groups.resourceExists("OzFixture", "panel.png"));
    groups.destroyResourceGroup("OzFixture");
}

TEST_F(ScrambledZipTest, UnreadableArchivesFailWithTheOpeningError)
{
    std::string plain = readFileBytes(path);
    std::string truncated = plain.substr(0, plain.size() / 2);
    struct Case {
        const char* what;
        std::string bytes;
        unsigned char key;
    };
    const Case cases[] = {
        {"truncated", truncated, 0},
        {"wrongly keyed", plain, 0x5a},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        std::string damaged = dir + "damaged-" + std::string(c.what) + ".oz";
        writeScrambledFile(damaged, c.bytes, c.key);
        std::string missing = dir + "missing.oz";
        for (const std::string& name : {damaged, missing}) {
            SCOPED_TRACE(name);
            try {
                Ogre::ArchiveManager::getSingleton().load(name, "OZ", true);
                ADD_FAILURE() << "no error";
            } catch (const Ogre::InternalErrorException& e) {
                EXPECT_EQ(e.getDescription(),
                          name + " - error whilst opening ZIP file: Unable to read zip file.");
                EXPECT_EQ(e.getSource(), "OZ::checkZzipError");
            }
        }
    }
}

namespace {

// A member whose data ends before the size the central directory declares,
// made by writing less than that or by declaring more than was written.
struct DamagedMember {
    const char* what;
    ArchiveMember written;
    std::uint32_t packed, unpacked; // as declared; 0 keeps what libzip wrote
    bool refusedAtOpen;
};

std::string damagedArchive(const std::string& path, const DamagedMember& damage)
{
    // The bulk first, so that a stored member's raised size still fits in
    // the archive while its reads run off the archive's end.
    std::vector<ArchiveMember> members = {{"bulk.mesh", MESH_BYTES, false}, damage.written};
    writeScrambledArchive(path, members, 0);
    std::string zip = readFileBytes(path);
    DeclaredSizes sizes = declaredSizes(zip, damage.written.name);
    setDeclaredSizes(zip, damage.written.name, damage.packed ? damage.packed : sizes.packed,
                     damage.unpacked ? damage.unpacked : sizes.unpacked);
    writeScrambledFile(path, zip);
    return path;
}

} // namespace

// The engine's readers read until eof(): a member that ends early must
// stop them with the archive's and the member's name, never leave them
// reading nothing for ever or parsing a part as the whole. Reading nothing
// for ever would hang the test, so each case has a bound of its own.
TEST_F(ScrambledZipTest, AMemberThatEndsBeforeItsDeclaredSizeIsReportedAsDamaged)
{
    const std::string text = longText();
    const std::uint32_t textSize = std::uint32_t(text.size());
    const std::string picture(2000, 'p');
    const DamagedMember cases[] = {
        {"deflated, cut in its data", {"notes.txt", text.substr(0, 5000), true}, 0, textSize, false},
        {"deflated, size raised", {"notes.txt", text, true}, 0, textSize + 1000, false},
        {"stored, cut in its data", {"panel.png", picture.substr(0, 1000), false}, 2000, 2000, false},
        {"stored, size raised", {"panel.png", picture, false}, 3000, 3000, false},
        {"deflated, absurd size", {"notes.txt", text, true}, 0, 0xFFFFFFF0u, true},
        {"stored, absurd size", {"panel.png", picture, false}, 0xFFFFFFF0u, 0xFFFFFFF0u, true},
    };
    for (const DamagedMember& damage : cases) {
        SCOPED_TRACE(damage.what);
        Watchdog bound(std::chrono::seconds(PATIENCE_MS / 1000),
                       "reading the damaged member (" + std::string(damage.what) + ")");
        std::string name = damage.written.name;
        std::string damaged = damagedArchive(dir + "damaged.oz", damage);
        Ogre::Archive* archive = Ogre::ArchiveManager::getSingleton().load(damaged, "OZ", true);
        const std::string line = damaged + " - error whilst reading " + name + ": Corrupted archive.";
        try {
            Ogre::DataStreamPtr stream = archive->open(name);
            ASSERT_FALSE(damage.refusedAtOpen) << "opened";
            try {
                stream->getAsString();
                ADD_FAILURE() << "read to its end";
            } catch (const Ogre::InternalErrorException& e) {
                EXPECT_EQ(e.getDescription(), line);
                EXPECT_EQ(e.getSource(), "OZDataStream::read");
            }
            EXPECT_TRUE(stream->eof());

            Ogre::DataStreamPtr again = archive->open(name);
            char last = 0;
            EXPECT_THROW((again->seek(again->size() - 1), again->read(&last, 1)),
                         Ogre::InternalErrorException);
        } catch (const Ogre::InternalErrorException& e) {
            EXPECT_TRUE(damage.refusedAtOpen) << e.getDescription();
            EXPECT_EQ(e.getDescription(), line);
            EXPECT_EQ(e.getSource(), "OZ::open");
        }
        Ogre::ArchiveManager::getSingleton().unload(archive);
    }
}

TEST_F(ScrambledZipTest, ADamagedScriptStopsTheResourceGroupWithTheArchivesLine)
{
    writeScrambledArchive(path, {{"fixture.material", MATERIAL_SCRIPT + "// " + longText(), true}}, 0);
    std::string zip = readFileBytes(path);
    setDeclaredSizes(zip, "fixture.material", declaredSizes(zip, "fixture.material").packed,
                     declaredSizes(zip, "fixture.material").unpacked + 1000);
    writeScrambledFile(path, zip);

    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.createResourceGroup("OzDamaged", true);
    groups.addResourceLocation(path, "OZ", "OzDamaged", false);
    try {
        groups.initialiseResourceGroup("OzDamaged");
        ADD_FAILURE() << "the group was initialised";
    } catch (const Ogre::InternalErrorException& e) {
        EXPECT_EQ(e.getDescription(), path + " - error whilst reading fixture.material: Corrupted archive.");
    }
    groups.destroyResourceGroup("OzDamaged");
}

namespace {

// The fixture archive with the byte at `at` of the member's data inverted,
// as a failing disk or a bad copy leaves it; the directory is untouched.
// The member follows one whose directory entry carries a comment, which
// the walk of the directory steps over to find the member's checksum.
std::string flippedArchive(const std::string& path, const ArchiveMember& member, std::size_t at)
{
    writeScrambledArchive(path, {{"bulk.mesh", MESH_BYTES, false, "the ship's hull"}, member}, 0);
    std::string zip = readFileBytes(path);
    char& byte = zip[memberDataOffset(zip, member.name) + at];
    byte = char(~byte);
    writeScrambledFile(path, zip);
    return path;
}

} // namespace

// Each read that reaches the member's end checks the bytes against the
// CRC-32 the archive declares: a damaged member stops its reader with the
// line that names the archive and the member, however it was read.
TEST_F(ScrambledZipTest, AMemberWithAnyByteInvertedIsReportedAsDamaged)
{
    const std::string text = longText();
    const ArchiveMember members[] = {{"notes.txt", text, true}, {"panel.png", MESH_BYTES, false}};
    for (const ArchiveMember& member : members) {
        writeScrambledArchive(path, {member}, 0);
        const std::size_t packed = declaredSizes(readFileBytes(path), member.name).packed;
        // The last byte of a deflate stream may hold nothing but its end
        // mark, which a reader that stops at the declared size never needs.
        const std::size_t last = member.deflated ? packed - 2 : packed - 1;
        for (std::size_t at : {std::size_t(0), std::size_t(1), packed / 3, packed / 2, last}) {
            SCOPED_TRACE(member.name + " inverted at " + std::to_string(at) + " of " + std::to_string(packed));
            Ogre::Archive* archive =
                Ogre::ArchiveManager::getSingleton().load(flippedArchive(dir + "flipped.oz", member, at), "OZ", true);
            const std::string line = dir + "flipped.oz - error whilst reading " + member.name + ": Corrupted archive.";
            Ogre::DataStreamPtr whole = archive->open(member.name);
            try {
                whole->getAsString();
                ADD_FAILURE() << "read whole";
            } catch (const Ogre::InternalErrorException& e) {
                EXPECT_EQ(e.getDescription(), line);
            }
            // Read from the middle on: the first half is read by the seek.
            Ogre::DataStreamPtr skipped = archive->open(member.name);
            char rest[100];
            try {
                skipped->seek(skipped->size() / 2);
                while (!skipped->eof())
                    skipped->read(rest, sizeof rest);
                ADD_FAILURE() << "read from the middle";
            } catch (const Ogre::InternalErrorException& e) {
                EXPECT_EQ(e.getDescription(), line);
            }
            Ogre::ArchiveManager::getSingleton().unload(archive);
        }
    }
}

// Sound members read back and forth are never taken for damaged, and their
// bytes are the same however they were reached.
TEST_F(ScrambledZipTest, AnIntactMemberReadInAnyOrderIsNeverReportedAsDamaged)
{
    const std::string text = longText();
    Ogre::Archive* archive = loadArchive();
    Ogre::DataStreamPtr stream = archive->open("notes.txt");
    std::string middle(100, '\0');
    stream->seek(text.size() / 2);
    ASSERT_EQ(stream->read(&middle[0], middle.size()), middle.size());
    EXPECT_EQ(middle, text.substr(text.size() / 2, 100));
    stream->skip(-150);
    std::string before(50, '\0');
    ASSERT_EQ(stream->read(&before[0], before.size()), before.size());
    EXPECT_EQ(before, text.substr(text.size() / 2 - 50, 50));
    stream->seek(0);
    EXPECT_EQ(readAll(stream), text);
    stream->seek(10);
    EXPECT_EQ(readAll(stream).size(), text.size() - 10);
    for (const char* name : {"hero.mesh", "fixture.material", "textures/panel.png"})
        EXPECT_NO_THROW(archive->open(name)->getAsString()) << name;
}

// zziplib reaches a place in a deflated member by inflating it again from
// its start: an archive cut short on disk while a member of it is open (a
// copy written over it in place) fails that seek, back into what was read
// or from the start on past it, and the seek reports the member as damaged
// and leaves the stream at its end, so that its reader stops there.
TEST_F(ScrambledZipTest, ASeekThatCannotReadTheMemberAgainIsReportedAsDamaged)
{
    const std::string text = longText();
    struct Case {
        const char* what;
        size_t readFirst;
        bool rewound; // to the start, before the archive is cut
        size_t target;
    };
    const Case cases[] = {
        {"back into what was read", text.size(), false, text.size() / 2},
        {"from the start on past what was read", text.size() / 2, true, text.size() * 3 / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeScrambledArchive(path, {{"bulk.mesh", MESH_BYTES, false}, {"notes.txt", text, true}}, 0);
        const std::string zip = readFileBytes(path);
        writeScrambledFile(path, zip);
        const size_t dataStart = memberDataOffset(zip, "notes.txt");
        Ogre::Archive* archive = Ogre::ArchiveManager::getSingleton().load(path, "OZ", true);
        Ogre::DataStreamPtr stream = archive->open("notes.txt");
        std::string bytes(c.readFirst, '\0');
        ASSERT_EQ(stream->read(&bytes[0], bytes.size()), bytes.size());
        if (c.rewound)
            stream->seek(0);

        ASSERT_EQ(::truncate(path.c_str(), off_t(dataStart)), 0);
        try {
            stream->seek(c.target);
            ADD_FAILURE() << "the seek went through, at " << stream->tell();
        } catch (const Ogre::InternalErrorException& e) {
            EXPECT_EQ(e.getDescription(), path + " - error whilst reading notes.txt: Corrupted archive.");
            EXPECT_EQ(e.getSource(), "OZDataStream::seek");
        }
        EXPECT_TRUE(stream->eof());
        stream.reset();
        Ogre::ArchiveManager::getSingleton().unload(archive);
    }
}

// The engine's own readers meet the damage through the archive: a picture
// whose bytes were damaged is not handed to the image decoder.
TEST_F(ScrambledZipTest, ADamagedPictureStopsItsLoadWithTheArchivesLine)
{
    Ogre::Image picture;
    picture.create(Ogre::PF_BYTE_RGB, 16, 16);
    for (size_t y = 0; y < 16; ++y)
        for (size_t x = 0; x < 16; ++x)
            picture.setColourAt(Ogre::ColourValue(x / 16.0f, y / 16.0f, 0.5f), x, y, 0);
    Ogre::DataStreamPtr png = picture.encode("png");
    const std::string bytes = png->getAsString();
    const ArchiveMember member = {"damaged.png", bytes, false};
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "intact");
        if (damaged)
            flippedArchive(path, member, bytes.size() / 2);
        else
            writeScrambledArchive(path, {{"bulk.mesh", MESH_BYTES, false}, member});
        groups.createResourceGroup("OzPicture", true);
        groups.addResourceLocation(path, "OZ", "OzPicture", false);
        Ogre::Image loaded;
        try {
            loaded.load("damaged.png", "OzPicture");
            EXPECT_FALSE(damaged) << "the picture was loaded";
            EXPECT_EQ(loaded.getWidth(), 16u);
        } catch (const Ogre::InternalErrorException& e) {
            EXPECT_TRUE(damaged) << e.getDescription();
            EXPECT_EQ(e.getDescription(), path + " - error whilst reading damaged.png: Corrupted archive.");
        }
        groups.destroyResourceGroup("OzPicture");
        Ogre::ArchiveManager::getSingleton().unload(path);
    }
}

TEST(ScrambledRead, DescramblesWhatArrivesAndPassesEndAndErrorsThrough)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const unsigned char plain[] = {'P', 'K', 3, 4};
    unsigned char scrambled[4];
    for (int i = 0; i < 4; ++i)
        scrambled[i] = plain[i] ^ RESOURCE_KEY;
    ASSERT_EQ(::write(pipeEnds[1], scrambled, 4), 4);
    ::close(pipeEnds[1]);

    gScrambledBytesRead = 0;
    unsigned char buffer[8] = {};
    EXPECT_EQ(scrambledRead(pipeEnds[0], buffer, sizeof buffer), 4);
    EXPECT_TRUE(std::equal(plain, plain + 4, buffer));
    EXPECT_EQ(gScrambledBytesRead, 4);

    unsigned char untouched[4] = {1, 2, 3, 4};
    EXPECT_EQ(scrambledRead(pipeEnds[0], untouched, 4), 0);
    ::close(pipeEnds[0]);
    EXPECT_EQ(scrambledRead(pipeEnds[0], untouched, 4), -1);
    EXPECT_EQ(untouched[0], 1);
    EXPECT_EQ(gScrambledBytesRead, 4);
}

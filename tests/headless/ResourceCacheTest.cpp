/*
 * Checks that the resource cache reads a scrambled file once, hands out its plain bytes and keeps
 * them until the entry is released. Each test has its own cache and a scratch folder named after
 * it, so neither entries nor files pass from one test to another. The tests rewrite a file between
 * two lookups to tell a kept entry from a new read.
 */
#include "app/Application.h"
#include "resources/ResourceCache.h"
#include "tests/support/ScrambledFiles.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TestSupport;

namespace {

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gBaseDir = makeScratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(gBaseDir + "res");
    }

    void writeSound(const std::string& name, const std::string& plain)
    {
        writeScrambledFile(gBaseDir + "res/" + name, plain);
    }

    // Also expects get() to return true, which holds for a missing file too: that one comes back
    // with size 0. The size starts at -1 so that a lookup which leaves it unset cannot pass for an
    // empty file.
    std::string get(const std::string& name, const unsigned char** bytes = nullptr)
    {
        const unsigned char* data = nullptr;
        int size = -1;
        EXPECT_TRUE(cache.get(name, data, size));
        if (bytes)
            *bytes = data;
        return std::string(reinterpret_cast<const char*>(data), size_t(size));
    }

    CResourceCache cache;
};

} // namespace

TEST_F(ResourceCacheTest, ReadsAFileOnceAndHandsOutItsPlainBytes)
{
    writeSound("ex1.oo", "RIFF plain bytes");
    const unsigned char* first = nullptr;
    const unsigned char* second = nullptr;
    EXPECT_EQ(get("ex1.oo", &first), "RIFF plain bytes");
    writeSound("ex1.oo", "changed on disk");
    EXPECT_EQ(get("ex1.oo", &second), "RIFF plain bytes");
    // The same address both times: the bytes stay in the cache's entry and are not copied for each
    // caller.
    EXPECT_EQ(first, second);
}

TEST_F(ResourceCacheTest, NamesAreCaseSensitive)
{
    writeSound("ex1.oo", "lower");
    writeSound("EX1.oo", "upper");
    EXPECT_EQ(get("ex1.oo"), "lower");
    EXPECT_EQ(get("EX1.oo"), "upper");
}

TEST_F(ResourceCacheTest, MissingFileIsEmptyAndNotCreated)
{
    EXPECT_EQ(get("nothing.oo"), "");
    EXPECT_FALSE(std::filesystem::exists(gBaseDir + "res/nothing.oo"));
    // Once looked up, even an empty entry is not looked up again.
    writeSound("nothing.oo", "late");
    EXPECT_EQ(get("nothing.oo"), "");
}

TEST_F(ResourceCacheTest, ReleasedEntryIsReadAgain)
{
    EXPECT_FALSE(cache.release("never.oo"));
    // Asked twice, since a failed release must not create an entry that the second call would then
    // find.
    EXPECT_FALSE(cache.release("never.oo"));
    writeSound("ex2.oo", "before");
    EXPECT_EQ(get("ex2.oo"), "before");
    writeSound("ex2.oo", "after");
    EXPECT_TRUE(cache.release("ex2.oo"));
    EXPECT_EQ(get("ex2.oo"), "after");
}

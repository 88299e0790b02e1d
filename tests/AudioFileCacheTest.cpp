#include <gtest/gtest.h>

#include "content/AudioFileCache.h"

namespace ll {
namespace {

// Files come in index order and then one by one as scenes name files the index lacks: every file
// is found by its own name whatever the order, and the first entry of a name stays.
TEST(AudioFileCache, FindsEveryFileAddedInAnyOrder) {
    AudioFileCache cache;
    const char* files[] = {"audio/b.ogg", "audio/d.ogg",  "audio/a.ogg", "audio/c.ogg",
                           "audio/e.ogg", "audio/bb.ogg", "audio/"};
    for (int i = 0; const char* f : files) cache.add(f, AudioFileInfo{1.0 + i++, 44100, 1});
    cache.add("audio/d.ogg", AudioFileInfo{99.0, 8000, 2});
    ASSERT_EQ(cache.size(), std::size(files));
    for (int i = 0; const char* f : files) {
        const auto found = cache.find(f);
        ASSERT_TRUE(found) << f;
        EXPECT_EQ(found->length, 1.0 + i++) << f;
    }
    for (const char* absent : {"", "audio", "audio/b", "audio/b.ogg ", "audio/f.ogg"})
        EXPECT_FALSE(cache.find(absent)) << absent;
}

}  // namespace
}  // namespace ll

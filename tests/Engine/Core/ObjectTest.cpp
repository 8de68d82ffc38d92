/*
 * Checks how long engine objects live and how references to them behave after destruction, along
 * with the lazy cache for resources. Each test builds a World first and then creates small data
 * objects. A Ref observes an object without keeping it alive: destruction at once, at the end of a
 * frame or with the World turns its copies into none.
 */
#include <gtest/gtest.h>

#include <set>

#include "Engine/Core/DataObject.h"
#include "Engine/Core/Resources.h"
#include "Engine/Scene/World.h"

using namespace Engine;

namespace {
class Blob : public DataObject {
public:
    explicit Blob(int v = 0) : value(v) {}
    int value;
};
} // namespace

TEST(Objects, IdentifiersAreNonZeroAndNeverReused) {
    World world;
    std::set<int32_t> seen;
    // Destroying each object before the next is created gives identifiers the chance to be
    // recycled. A repeated one makes insert return false.
    for (int i = 0; i < 100; ++i) {
        Ref<Blob> blob = Object::Create<Blob>();
        const int32_t id = blob->GetInstanceID();
        EXPECT_NE(id, 0);
        EXPECT_TRUE(seen.insert(id).second) << "identifier " << id << " reused";
        Object::DestroyImmediate(blob.Get());
    }
}

TEST(Objects, DestroyedObjectCountsAsNone) {
    World world;
    Ref<Blob> blob = Object::Create<Blob>(7);
    // The object is destroyed through one reference and examined through the other, which shows
    // that copies see the destruction too and compare equal to an empty reference.
    Ref<Blob> copy = blob;
    EXPECT_TRUE(blob);
    Object::DestroyImmediate(blob.Get());
    EXPECT_FALSE(copy);
    EXPECT_TRUE(copy == nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_TRUE(copy == Ref<Blob>());
    // Destroying none or twice does nothing.
    Object::DestroyImmediate(copy.Get());
    Object::Destroy(nullptr);
}

TEST(Objects, ScheduledDestructionHappensAtTheEndOfTheFrame) {
    World world;
    Ref<Blob> blob = Object::Create<Blob>();
    Object::Destroy(blob.Get());
    EXPECT_TRUE(blob) << "still alive within the frame";
    EXPECT_TRUE(blob->IsDestroyScheduled());
    world.Step(0.016);
    EXPECT_FALSE(blob);
}

TEST(Objects, WorldTearDownDestroysEverything) {
    size_t before;
    // Declared outside the block so that it outlives the World and can be examined afterwards.
    Ref<Blob> blob;
    {
        World world;
        before = Object::LiveCount();
        blob = Object::Create<Blob>();
        // The returned reference is dropped at once, yet the object still counts as live: it lasts
        // until it is destroyed or the World ends. The scene object adds one to the count, the
        // blob the other.
        SceneObject::Create("a");
        EXPECT_EQ(Object::LiveCount(), before + 2);
    }
    EXPECT_FALSE(blob);
    EXPECT_EQ(Object::LiveCount(), 0u);
}

TEST(Resources, LoadedAtFirstLookupAndCached) {
    World world;
    int made = 0;
    // Registering stores the factory without running it. The counter tells a cached result from a
    // new one: two lookups make one object, and an unknown name gives none.
    Resources::Register("Settings", [&] {
        ++made;
        return Ref<DataObject>(Object::Create<Blob>(42));
    });
    EXPECT_EQ(made, 0);
    Ref<Blob> a = Resources::Load<Blob>("Settings");
    Ref<Blob> b = Resources::Load<Blob>("Settings");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->value, 42);
    EXPECT_TRUE(a == b);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(Resources::Load<Blob>("Missing"));
    // A destroyed cached object is made again at the next lookup.
    Object::DestroyImmediate(a.Get());
    EXPECT_TRUE(Resources::Load<Blob>("Settings"));
    EXPECT_EQ(made, 2);
}

/*
 * Checks the numeric helpers of OrvexUtils against tables of inputs and worked results: sortable
 * float keys, rounding, quantising to bytes, SH band counts and world bounds. Where a row streams
 * its input into the assertion, a failure names the row. Results are compared exactly unless a
 * rotation brings in rounding, and then with a small tolerance. The bounds tests share a fixture
 * that keeps an Engine::World alive around the test body.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "Engine/Scene/World.h"
#include "Runtime/Core/OrvexUtils.h"

using Orvex::OrvexUtils;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
} // namespace

// Non-negative floats get their sign bit set and negative ones have all bits inverted, so unsigned
// order follows numeric order. 1.0f is 0x3F800000 and becomes 0xBF800000; -1.0f is 0xBF800000 and
// becomes 0x407FFFFF.
TEST(OrvexUtils, SortableKeysOfKnownValues) {
    const struct { float value; uint32_t key; } cases[] = {
        {0.0f, 0x80000000u},  {-0.0f, 0x7FFFFFFFu},  {1.0f, 0xBF800000u},   {-1.0f, 0x407FFFFFu},
        {0.5f, 0xBF000000u},  {-0.5f, 0x40FFFFFFu},  {kInf, 0xFF800000u},   {-kInf, 0x007FFFFFu},
        {32767.0f, 0xC6FFFE00u}, {-32768.0f, 0x38FFFFFFu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OrvexUtils::FloatToSortableUint(c.value), c.key) << c.value;
        // Compared as bits because 0.0f == -0.0f holds, so a lost sign of zero would go unnoticed.
        EXPECT_EQ(std::bit_cast<uint32_t>(OrvexUtils::SortableUintToFloat(c.key)), std::bit_cast<uint32_t>(c.value))
            << c.value;
    }
}

TEST(OrvexUtils, SortableKeysKeepNumericOrder) {
    // The two zeros are equal as floats but need distinct keys, -0.0f below 0.0f. 1.0e-45f rounds
    // to the smallest subnormal, which covers the step right next to zero.
    const float ascending[] = {-kInf, -3.0e38f, -1.0f, -1.0e-30f, -1.0e-45f, -0.0f, 0.0f,
                               1.0e-45f, 1.0e-30f, 0.5f, 1.0f, 3.0e38f, kInf};
    for (size_t i = 1; i < std::size(ascending); ++i)
        EXPECT_LT(OrvexUtils::FloatToSortableUint(ascending[i - 1]), OrvexUtils::FloatToSortableUint(ascending[i]))
            << ascending[i - 1] << " vs " << ascending[i];
    // NaNs sort outside the infinities, by their sign bit.
    EXPECT_GT(OrvexUtils::FloatToSortableUint(kNaN), OrvexUtils::FloatToSortableUint(kInf));
    EXPECT_LT(OrvexUtils::FloatToSortableUint(-kNaN), OrvexUtils::FloatToSortableUint(-kInf));
}

TEST(OrvexUtils, SortableUintToFloatInvertsEveryKey) {
    // A prime stride visits keys of every exponent and sign, NaN payloads included.
    for (uint64_t k = 0; k <= 0xFFFFFFFFull; k += 7919) {
        // k is 64 bits wide because a 32-bit counter could not pass 0xFFFFFFFF and the loop would
        // never end.
        const uint32_t key = static_cast<uint32_t>(k);
        // ASSERT leaves the test at the first mismatch; over 540,000 keys, EXPECT could flood the
        // log.
        ASSERT_EQ(OrvexUtils::FloatToSortableUint(OrvexUtils::SortableUintToFloat(key)), key);
    }
    // The ends of the negative and positive halves: NaNs on the outside, the two zeros where the
    // halves meet.
    for (uint32_t key : {0x00000000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(OrvexUtils::FloatToSortableUint(OrvexUtils::SortableUintToFloat(key)), key);
}

TEST(OrvexUtils, DivRoundUp) {
    const struct { uint32_t x, y, expected; } cases[] = {
        {0, 1024, 0}, {1, 1024, 1}, {1024, 1024, 1}, {1025, 1024, 2}, {3841, 3840, 2}, {7, 1, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvexUtils::DivRoundUp(c.x, c.y), c.expected) << c.x << " / " << c.y;
}

TEST(OrvexUtils, SigmoidSaturatesWithoutNaN) {
    // The limits must be hit exactly. e^1000 overflows to infinity, so a form like e^x / (1 + e^x)
    // would give infinity / infinity, a NaN.
    EXPECT_EQ(OrvexUtils::Sigmoid(0.0f), 0.5f);
    EXPECT_EQ(OrvexUtils::Sigmoid(-1000.0f), 0.0f);
    EXPECT_EQ(OrvexUtils::Sigmoid(1000.0f), 1.0f);
    EXPECT_EQ(OrvexUtils::Sigmoid(-kInf), 0.0f);
}

TEST(OrvexUtils, SHBandArithmetic) {
    // (bands + 1)^2 - 1 coefficients, the constant term left out: 3 bands give 16 - 1 = 15.
    const int32_t coefficients[] = {0, 3, 8, 15};
    for (uint8_t bands = 0; bands < 4; ++bands)
        EXPECT_EQ(OrvexUtils::SHBandsToCoefficientCount(bands), coefficients[bands]);

    // Three properties per coefficient put the thresholds at 9, 24, 45 and 72. A count in between
    // falls to the lower band: 44 is short of 45, so 2.
    const struct { int32_t n; uint8_t bands; } cases[] = {
        {0, 0}, {8, 0}, {9, 1}, {10, 1}, {23, 1}, {24, 2}, {44, 2}, {45, 3}, {71, 3}, {72, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OrvexUtils::CalcSHBandsFromSHPropertyCount(c.n), c.bands) << c.n;
        // The total also holds the 17 properties that are not SH, so 45 + 17 = 62 must give 3
        // bands.
        EXPECT_EQ(OrvexUtils::CalcSHBandsFromPropertyCount(c.n + OrvexUtils::k_PlyPropertyCountNoSH), c.bands) << c.n;
    }
}

TEST(OrvexUtils, RoundHalfToEvenIsExactForEveryDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles just below 2^52 are 0.5 apart, so the last ties lie there: 2^52 - 0.5 goes up to the
    // even 2^52. EXPECT_EQ takes -0.0 as equal to 0, so the sign of a zero result is not checked.
    const struct { double v; double expected; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {0.3, 0}, {-0.7, -1}, {254.5, 254},
        // v + 0.5 would round to 1 and to 2^52 + 2 here.
        {0.49999999999999994, 0}, {0x1p52 + 1, 0x1p52 + 1},
        {0x1p52 - 0.5, 0x1p52}, {0x1p52 - 1.5, 0x1p52 - 2}, {-0x1p53, -0x1p53}, {inf, inf}, {-inf, -inf},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvexUtils::RoundHalfToEven(c.v), c.expected) << std::hexfloat << c.v;
    // NaN differs from itself, so it cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(OrvexUtils::RoundHalfToEven(std::numeric_limits<double>::quiet_NaN())));
}

TEST(OrvexUtils, FloatToByteRoundsHalfToEvenAndClamps) {
    // The scale is 255: 0.5 gives 127.5, a tie that goes to 128, and 0.002 gives 0.51, so 1. NaN
    // needs a defined result because converting it to an integer is undefined behaviour.
    const struct { float x; uint8_t expected; } cases[] = {
        {0.5f, 128}, {0.25f, 64}, {1.0f, 255}, {2.0f, 255}, {-0.25f, 0}, {0.0f, 0},
        {kNaN, 0}, {kInf, 255}, {-kInf, 0}, {0.002f, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvexUtils::FloatToByte(c.x), c.expected) << c.x;
}

TEST(OrvexUtils, FloatToSByteRoundsHalfToEvenAndClampsSymmetrically) {
    // The scale is 127, so 0.5 gives 63.5 and then 64. Even -infinity stops at -127, not -128,
    // which keeps x and -x at opposite codes.
    const struct { float x; int8_t expected; } cases[] = {
        {0.5f, 64}, {-0.5f, -64}, {1.0f, 127}, {-1.0f, -127}, {-2.0f, -127}, {2.0f, 127},
        {0.25f, 32}, {-0.25f, -32}, {kNaN, 0}, {-kInf, -127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvexUtils::FloatToSByte(c.x), c.expected) << c.x;
}

TEST(OrvexUtils, ConstantsOfThePackage) {
    EXPECT_EQ(OrvexUtils::k_PlyPropertyCountNoSH, 17);
    EXPECT_EQ(OrvexUtils::k_Version.Major, 1);
    EXPECT_EQ(OrvexUtils::k_Version.Minor, 2);
    EXPECT_EQ(OrvexUtils::k_Version.Build, 1);
    EXPECT_STREQ(OrvexUtils::k_PackagePath, "Packages/ko.vanth.orvex/");
}

class CalcWorldBoundsTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after the body's objects. The local Bounds named
    // world in some tests hides it.
    Engine::World world;
};

TEST_F(CalcWorldBoundsTest, IdentityKeepsTheBoxExactly) {
    auto object = Engine::SceneObject::Create("box");
    const Engine::Bounds local({0, 0, 0}, {1, 2, 3});
    EXPECT_EQ(OrvexUtils::CalcWorldBounds(local, object->GetTransform()), local);
}

TEST_F(CalcWorldBoundsTest, RotationWidensHorizontally) {
    auto object = Engine::SceneObject::Create("box");
    object->GetTransform().SetLocalEulerAngles({0, 45, 0});
    const Engine::Bounds world = OrvexUtils::CalcWorldBounds(Engine::Bounds({0, 0, 0}, {1, 1, 1}), object->GetTransform());
    // The second Bounds argument is the half size. Turned by 45 degrees about y, the half width
    // along x is |cos 45| + |sin 45| = sqrt(2), likewise along z.
    EXPECT_NEAR(world.extents.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(world.extents.z, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(world.extents.y, 1.0f, 1e-6f);
    EXPECT_NEAR(world.center.Magnitude(), 0.0f, 1e-6f);
}

TEST_F(CalcWorldBoundsTest, ParentsPoseApplies) {
    auto parent = Engine::SceneObject::Create("parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    auto child = Engine::SceneObject::Create("child", &parent->GetTransform());
    child->GetTransform().SetLocalPosition({0, 1, 0});
    const Engine::Bounds world = OrvexUtils::CalcWorldBounds(Engine::Bounds({1, 0, 0}, {1, 2, 3}), child->GetTransform());
    // The centre (1, 0, 0) moves to (1, 1, 0) by the child, doubles to (2, 2, 0) and shifts by 10
    // to (12, 2, 0). The extents only double.
    EXPECT_EQ(world, Engine::Bounds({12, 2, 0}, {2, 4, 6}));
}

TEST_F(CalcWorldBoundsTest, AMirroredPoseMovesTheBoxWithItsCorners) {
    // The viewer's placement of a capture: (x, y, z) to (x, 0.5 - y, 3 + z).
    auto object = Engine::SceneObject::Create("box");
    object->GetTransform().SetPosition({0, 0.5f, 3});
    object->GetTransform().SetRotation(Engine::Quaternion::Euler(0, 0, 180));
    // Scale applies first: x is negated, then the half turn about z negates x and y, leaving (x,
    // -y, z) before the move. The extents must stay positive despite the mirroring.
    object->GetTransform().SetLocalScale({-1, 1, 1});
    const Engine::Bounds world = OrvexUtils::CalcWorldBounds(Engine::Bounds({1, 2, 3}, {0.5f, 1, 2}), object->GetTransform());
    EXPECT_NEAR((world.center - Engine::Vector3{1, -1.5f, 6}).Magnitude(), 0, 1e-5f);
    EXPECT_NEAR((world.extents - Engine::Vector3{0.5f, 1, 2}).Magnitude(), 0, 1e-5f);
}

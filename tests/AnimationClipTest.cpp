#include <gtest/gtest.h>

#include "content/AnimationClipReader.h"
#include "host/Animator.h"
#include "host/Diagnostics.h"
#include "json/StrictJson.h"
#include "support/TestWorld.h"

namespace ll {
namespace {

std::shared_ptr<const AnimationClip> clipOf(const char* text, Diagnostics* faults = nullptr) {
    Diagnostics local("t.json");
    JsonDocument document;
    EXPECT_FALSE(parseStrictJson(text, document));
    auto clip = parseAnimationClip(document.root(), faults ? *faults : local, "/clip");
    if (!faults) {
        EXPECT_TRUE(local.empty()) << local.lines().front();
    }
    return clip;
}

TEST(AnimationClip, SamplesEachChannelOnItsOwnKeysFromRestAndHoldsAfterThem) {
    // x has keys at 0.25 and 0.75; scale only at 0.5 and 1; y at 0; opacity nowhere.
    auto clip = clipOf(R"({"keys": [{"at": 0, "y": 8}, {"at": 0.25, "x": 100}, {"at": 0.5, "scale": 2},
                                     {"at": 0.75, "x": 300}, {"at": 1, "scale": [4, 1]}]})");
    struct Case {
        float t, x, scaleX, scaleY;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 1.0f},       // every channel set later starts at rest
        {0.125f, 50.0f, 1.25f, 1.25f},  // on its way from rest to its first key
        {0.5f, 200.0f, 2.0f, 2.0f},     // halfway between the x keys
        {0.75f, 300.0f, 3.0f, 1.5f},    // on the last x key; halfway between the scale keys
        {1.0f, 300.0f, 4.0f, 1.0f},     // after the last x key: held
    };
    for (const Case& c : cases) {
        const Pose p = clip->sample(c.t);
        EXPECT_FLOAT_EQ(p.x, c.x) << "t=" << c.t;
        EXPECT_FLOAT_EQ(p.scaleX, c.scaleX) << "t=" << c.t;
        EXPECT_FLOAT_EQ(p.scaleY, c.scaleY) << "t=" << c.t;
        EXPECT_FLOAT_EQ(p.opacity, 1.0f) << "a channel without keys stays at rest";
        EXPECT_FLOAT_EQ(p.y, 8.0f) << "a channel set only at 0 holds";
    }
}

TEST(AnimationClip, EasesLeaveTheirKeysExactlyAndShapeTheWayBetween) {
    for (Ease e : {Ease::Linear, Ease::EaseIn, Ease::EaseOut, Ease::EaseInOut, Ease::Spring, Ease::Bounce}) {
        EXPECT_NEAR(applyEase(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(applyEase(e, 1.0f), 1.0f, 1e-6f);
    }
    EXPECT_LT(applyEase(Ease::EaseIn, 0.5f), 0.5f);
    EXPECT_GT(applyEase(Ease::EaseOut, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(applyEase(Ease::EaseInOut, 0.5f), 0.5f);
    float highest = 0.0f;
    for (int i = 0; i <= 100; ++i) highest = std::max(highest, applyEase(Ease::Spring, static_cast<float>(i) / 100.0f));
    EXPECT_GT(highest, 1.05f) << "a spring overshoots";
    EXPECT_FLOAT_EQ(applyEase(Ease::Hold, 0.99f), 0.0f);

    // The ease of a key shapes the segment that leaves it; layers always step.
    auto clip = clipOf(R"({"keys": [{"at": 0, "x": 0, "ease": "easeIn"}, {"at": 0.5, "x": 100, "layer": 3},
                                     {"at": 1, "x": 200}]})");
    EXPECT_FLOAT_EQ(clip->sample(0.25f).x, 12.5f);   // (0.5)^3 of the way
    EXPECT_FLOAT_EQ(clip->sample(0.75f).x, 150.0f);  // linear after the middle key
    EXPECT_EQ(clip->sample(0.49f).layer, 0);
    EXPECT_EQ(clip->sample(0.5f).layer, 3);
    // A channel first set later leaves rest with the ease of the clip's key at 0.
    auto zoom = clipOf(R"({"keys": [{"at": 0, "layer": 10, "ease": "easeIn"}, {"at": 1, "toCentre": 1}]})");
    EXPECT_FLOAT_EQ(zoom->sample(0.0f).toCentre, 0.0f);
    EXPECT_FLOAT_EQ(zoom->sample(0.5f).toCentre, 0.125f);
    EXPECT_FLOAT_EQ(zoom->sample(1.0f).toCentre, 1.0f);
}

TEST(AnimationClip, ClipTimeWrapsLoopingStatesAndHoldsTheEndOfOthers) {
    struct Case {
        float normalized;
        bool loop;
        float expected;
    };
    const Case cases[] = {{0.0f, false, 0.0f}, {0.4f, false, 0.4f},  {1.0f, false, 1.0f},  {3.5f, false, 1.0f},
                          {0.4f, true, 0.4f},  {1.25f, true, 0.25f}, {7.75f, true, 0.75f}, {-1.0f, true, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(clipTime(c.normalized, c.loop), c.expected) << c.normalized << " " << c.loop;
}

TEST(AnimationClip, ReportsEachFaultAtItsPlace) {
    struct Case {
        const char* clip;
        const char* where;
    };
    const Case cases[] = {
        {R"([1, 2])", "/clip: a clip is an object"},
        {R"({"keys": []})", "/clip/keys: a clip needs at least one keyframe"},
        {R"({"keys": [{"at": 0}], "speed": 2})", "/clip/speed: unknown field"},
        {R"({"keys": [{"x": 1}]})", "/clip/keys/0/at: a keyframe's time is a normalized time from 0 to 1"},
        {R"({"keys": [{"at": 1.5}]})", "/clip/keys/0/at:"},
        {R"({"keys": [{"at": 0.5}, {"at": 0.2}]})", "/clip/keys/1/at: keyframes go in time order"},
        {R"({"keys": [{"at": 0, "ease": "wobbly"}]})", "/clip/keys/0/ease: must be one of linear"},
        {R"({"keys": [{"at": 0, "opacity": 2}]})", "/clip/keys/0/opacity: must be a number from 0 to 1"},
        {R"({"keys": [{"at": 0, "toCentre": -0.5}]})", "/clip/keys/0/toCentre: must be a number from 0 to 1"},
        {R"({"keys": [{"at": 0, "scale": [1, 2, 3]}]})", "/clip/keys/0/scale: must be a number or [x, y]"},
        {R"({"keys": [{"at": 0, "x": "left"}]})", "/clip/keys/0/x: must be a number"},
        {R"({"keys": [{"at": 0, "layer": 1.5}]})", "/clip/keys/0/layer: must be a whole number"},
        {R"({"keys": [{"at": 0, "colour": 1}]})", "/clip/keys/0/colour: unknown field"},
        {R"({"keys": [{"at": 0}], "children": [1]})", "/clip/children: the children's tracks are an object"},
        {R"({"keys": [{"at": 0}], "children": {"A/B": {"keys": [{"at": 0}]}}})", "/clip/children/A/B: a child's track"},
        {R"({"keys": [{"at": 0}], "children": {"Pic": {"keys": []}}})", "/clip/children/Pic/keys: a clip needs"},
        {R"({"keys": [{"at": 0}], "children": {"Pic": {"keys": [{"at": 0, "opacity": 3}]}}})",
         "/clip/children/Pic/keys/0/opacity: must be a number from 0 to 1"},
        {R"({"keys": [{"at": 0}], "children": {"Pic": {"keys": [{"at": 0}], "children": {}}}})",
         "/clip/children/Pic/children: unknown field"},
    };
    for (const Case& c : cases) {
        Diagnostics faults("t.json");
        EXPECT_EQ(clipOf(c.clip, &faults), nullptr) << c.clip;
        ASSERT_FALSE(faults.empty()) << c.clip;
        EXPECT_NE(faults.lines().front().find(std::string("t.json: ") + c.where), std::string::npos)
            << faults.lines().front();
    }
}

TEST(AnimationClip, AStateClipInASceneFileIsCheckedWithTheStatesPlace) {
    test::TestWorld t;
    t.addScene("S", R"({"scene": "S", "controllers": {"c": {"states": [{"name": "A", "length": 1,
        "clip": {"keys": [{"at": 0, "opacity": 5}]}}]}},
      "objects": [{"name": "O", "components": [{"type": "Animator", "controller": "c"}]}]})");
    t.start("S");
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_EQ(t.errors[0], "S.json: /controllers/c/states/0/clip/keys/0/opacity: must be a number from 0 to 1");
}

// An animator with a 1 s state "A" (x from 0 to 100, looping or not) and a 1 s state "B" (x held at
// 400) entered by a 0.5 s transition when A ends; frames of 1/8 s so that times are exact.
class AnimatorPoseTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        const std::string loop = GetParam() ? "true" : "false";
        t.addScene("S", R"({"scene": "S", "controllers": {"c": {"states": [
            {"name": "A", "length": 1, "loop": )" +
                            loop + R"(, "clip": {"keys": [{"at": 0, "x": 0}, {"at": 1, "x": 100}]}},
            {"name": "B", "length": 1, "clip": {"keys": [{"at": 0, "x": 400}]}},
            {"name": "Plain", "length": 1}],
          "transitions": [{"from": "A", "to": "B", "exitTime": 2.5, "duration": 0.5}]}},
          "objects": [{"name": "O", "components": [{"type": "Animator", "controller": "c"}]}]})");
        t.start("S");  // frame 0; the animator has moved on by one step
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    float x() { return animatorPose(t.component<Animator>("O")).x; }

    test::TestWorld t{WorldOptions{0.125, 0.0}};
};

TEST_P(AnimatorPoseTest, FollowsTheStateTimeAndBlendsThroughATransition) {
    const bool loop = GetParam();
    EXPECT_FLOAT_EQ(x(), 12.5f);
    t.frames(3);  // 0.5 s into A
    EXPECT_FLOAT_EQ(x(), 50.0f);
    t.frames(6);  // 1.25 s: past A's length
    EXPECT_FLOAT_EQ(x(), loop ? 25.0f : 100.0f);
    t.frames(10);  // 2.5 s: the transition to B begins, its blend at 0
    ASSERT_TRUE(t.component<Animator>("O").IsInTransition("A -> B"));
    EXPECT_FLOAT_EQ(x(), loop ? 50.0f : 100.0f);
    t.frames(2);  // 2.75 s: half way through the transition, A goes on under it
    const float from = loop ? 75.0f : 100.0f;
    EXPECT_FLOAT_EQ(x(), from + (400.0f - from) * 0.5f);
    t.frames(2);  // the transition is over: B from its start
    EXPECT_TRUE(t.component<Animator>("O").IsCurrentState("B"));
    EXPECT_FLOAT_EQ(x(), 400.0f);
    t.component<Animator>("O").Play("Plain");
    EXPECT_TRUE(animatorPose(t.component<Animator>("O")).isRest())
        << "a state without a clip leaves the object at rest";
}

INSTANTIATE_TEST_SUITE_P(LoopingAndNot, AnimatorPoseTest, ::testing::Bool());

}  // namespace
}  // namespace ll

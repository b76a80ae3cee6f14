#include <gtest/gtest.h>

#include "assets.h"
#include "headless.h"
#include "play.h"
#include "rest_recorder.h"
#include "shell.h"

namespace {

class PacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartGameHeadless();
    rest_recorder::Reset();
    ticks = 0;
    resting = 0;
    framerate = 0;
    rested = 0;
    counter = 0;
  }
  void TearDown() override { rest_recorder::Reset(); }
};

// What the window showed when the rest began, looked at from inside the rest.
Rgb shownAtRest;
void LookAtTheWindow(const rest_recorder::Call &) { shownAtRest = PixelAt(screen, 400, 300); }

// Every frame, in either mode, asks the library for one rest of 14 ms with
// rest1 as its callback, once the frame is counted and the last rest's count
// cleared, and before anything reaches the window.
TEST_F(PacingTest, EachFrameRests14MsOnceWithRest1BeforeTheCopy) {
  struct Case {
    const char *name;
    void (*frame)();
  };
  const Case cases[] = {{"menu frame", MenuFrame}, {"play frame", PlayFrame}};
  const Rgb red{255, 0, 0};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartGameHeadless();
    rest_recorder::Reset();
    rest_recorder::hook = LookAtTheWindow;
    ticks = 0;
    for (long f = 1; f <= 3; f++) {
      resting = 25;  // what the last frame's rest counted
      clear_to_color(screen, makecol(255, 0, 0));
      c.frame();
      EXPECT_EQ(rest_recorder::calls, f);
      EXPECT_EQ(rest_recorder::last.time, 14u);
      EXPECT_EQ(rest_recorder::last.callback, &rest1);
      EXPECT_EQ(rest_recorder::last.ticks, f);
      EXPECT_EQ(rest_recorder::last.resting, 0);
      EXPECT_EQ(shownAtRest, red) << "the window changed before the rest";
      EXPECT_FALSE(PixelAt(screen, 400, 300) == red) << "the frame was not shown after its rest";
    }
  }
}

// How often the library calls back during each rest, standing in for its own.
int callbacksPerRest = 0;
void CallBack(const rest_recorder::Call &call) {
  for (int i = 0; i < callbacksPerRest && call.callback; i++) call.callback();
}

// timer1, once a second: the frames of that second become framerate and the
// count starts again; the callbacks of the rest under way become rested, and
// that rest goes on counting.
TEST_F(PacingTest, Timer1HandsTheSecondsCountsOn) {
  struct Case {
    int frames, callbacks, secondsBefore;
  };
  const Case cases[] = {{3, 7, 0}, {1, 0, 5}, {68, 4711, 59}, {0, 0, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.frames << " frames, " << c.callbacks << " callbacks a rest");
    StartGameHeadless();
    rest_recorder::Reset();
    rest_recorder::forward = false;
    rest_recorder::hook = CallBack;
    callbacksPerRest = c.callbacks;
    ticks = 0;
    resting = 0;
    counter = c.secondsBefore;
    framerate = -1;
    rested = -1;
    for (int f = 0; f < c.frames; f++) MenuFrame();
    ASSERT_EQ(ticks, c.frames);
    ASSERT_EQ(resting, c.callbacks);

    timer1();
    EXPECT_EQ(framerate, c.frames);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(rested, c.callbacks);
    EXPECT_EQ(resting, c.callbacks);
    EXPECT_EQ(counter, c.secondsBefore + 1);

    // The next second counts from nothing, and the next tick of the meter
    // hands on only that.
    MenuFrame();
    EXPECT_EQ(ticks, 1);
    timer1();
    EXPECT_EQ(framerate, 1);
    EXPECT_EQ(counter, c.secondsBefore + 2);
  }
}

}  // namespace

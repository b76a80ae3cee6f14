/* The web platform's joystick driver: the first pad the page's Gamepad API
 * knows (navigator.getGamepads(), the standard mapping), read afresh at each
 * poll_joystick(). There is always one joystick, so a pad plugged in after
 * the page loaded works at once; with none it reads as centred and released.
 *
 *   stick 0   the left stick, axes 0 and 1, analogue
 *   stick 1   the d-pad (buttons 12 up, 13 down, 14 left, 15 right), digital
 *   button 0-5 the face buttons and shoulders (buttons 0-5), 6 Back (8), 7 Start (9) */
#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

#define PAD_BUTTONS 8

/* The pad's buttons for the library's 0-7. */
static const int pad_button[PAD_BUTTONS] = {0, 1, 2, 3, 4, 5, 8, 9};
static const char *button_name[PAD_BUTTONS] = {"A", "B", "X", "Y", "LB", "RB", "Back", "Start"};

static void set_axis(JOYSTICK_AXIS_INFO *a, int pos)
{
   a->pos = pos;
   a->d1 = pos < -64;
   a->d2 = pos > 64;
}

/* An axis of -1.0..1.0 as the library's -128..128, toward zero. */
static int axis_pos(float v)
{
   int pos = (int)(v * 128.0f);
   return CLAMP(-128, pos, 128);
}

static void set_digital(JOYSTICK_AXIS_INFO *a, int less, int more)
{
   a->d1 = less;
   a->d2 = more;
   a->pos = less ? -128 : more ? 128 : 0;
}

static int web_joy_init(void)
{
   JOYSTICK_INFO *j = &joy[0];
   int b;
   num_joysticks = 1;
   j->flags = JOYFLAG_ANALOGUE | JOYFLAG_DIGITAL;
   j->num_sticks = 2;
   j->stick[0].flags = JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
   j->stick[0].num_axis = 2;
   j->stick[0].name = "Left stick";
   j->stick[0].axis[0].name = "X";
   j->stick[0].axis[1].name = "Y";
   j->stick[1].flags = JOYFLAG_DIGITAL | JOYFLAG_SIGNED;
   j->stick[1].num_axis = 2;
   j->stick[1].name = "D-pad";
   j->stick[1].axis[0].name = "X";
   j->stick[1].axis[1].name = "Y";
   j->num_buttons = PAD_BUTTONS;
   for (b = 0; b < PAD_BUTTONS; b++)
      j->button[b].name = button_name[b];
   return 0;
}

static void web_joy_exit(void)
{
   num_joysticks = 0;
}

static int web_joy_poll(void)
{
   /* axes 0 and 1, then buttons 0-15, pressed 1 or 0 */
   float pad[2 + 16] = {0};
   JOYSTICK_INFO *j = &joy[0];
   int b;
   web_pad_read(pad);
   set_axis(&j->stick[0].axis[0], axis_pos(pad[0]));
   set_axis(&j->stick[0].axis[1], axis_pos(pad[1]));
   set_digital(&j->stick[1].axis[0], pad[2 + 14] != 0, pad[2 + 15] != 0);
   set_digital(&j->stick[1].axis[1], pad[2 + 12] != 0, pad[2 + 13] != 0);
   for (b = 0; b < PAD_BUTTONS; b++)
      j->button[b].b = pad[2 + pad_button[b]] != 0;
   return 0;
}

/* clang-format off */
JOYSTICK_DRIVER joystick_web = {
   JOYSTICK_WEB, empty_string, empty_string, "Web gamepad",
   web_joy_init, web_joy_exit, web_joy_poll,
   NULL, NULL, NULL, NULL
};
/* clang-format on */

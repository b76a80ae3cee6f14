/* The web platform's digital sound driver: the library's own software mixer
 * at 44100 Hz, 16-bit stereo, exactly as on Linux, and a Web Audio worklet
 * (platform/web/page/audio.js) that plays it at the device's rate. The
 * worklet asks the page for chunks when its queue runs low, and the page
 * mixes them here with web_audio_mix. Browsers let a page make its audio
 * only on a press of the player's, so the page (sound.js) fetches the
 * worklet's script before the program starts and makes the audio at the
 * first press: opening here only asks whether the sound can start at all. */
#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "web.h"

#define RATE 44100
#define CHUNK_FRAMES 1024

static unsigned short chunk[CHUNK_FRAMES * 2];
static int mixing = FALSE;

static int web_digi_detect(int input);
static int web_digi_init(int input, int voices);
static void web_digi_exit(int input);
static int web_buffer_size(void);

/* clang-format off */
DIGI_DRIVER digi_web = {
   DIGI_WEB, empty_string, empty_string, "Web Audio",
   0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
   web_digi_detect, web_digi_init, web_digi_exit,
   NULL, NULL,             /* mixer volume */
   NULL, NULL,             /* streams */
   web_buffer_size,
   _mixer_init_voice, _mixer_release_voice, _mixer_start_voice, _mixer_stop_voice, _mixer_loop_voice,
   _mixer_get_position, _mixer_set_position,
   _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume, _mixer_stop_volume_ramp,
   _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency, _mixer_stop_frequency_sweep,
   _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan, _mixer_stop_pan_sweep,
   _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato,
   0, 0, 0, 0, 0, 0, 0, 0
};
/* clang-format on */

static int web_digi_detect(int input)
{
   return input ? FALSE : TRUE;
}

static int web_digi_init(int input, int voices)
{
   if (input) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE,
               get_config_text("No sound input in the web build"));
      return -1;
   }
   /* No sleep here: only the rest may give the page back (tools/sleepers.py). */
   if (!web_audio_open(RATE, CHUNK_FRAMES)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE,
               get_config_text("The page's sound could not start"));
      return -1;
   }
   digi_web.voices = voices;
   if (_mixer_init(CHUNK_FRAMES * 2, RATE, TRUE, TRUE, &digi_web.voices) != 0) {
      web_audio_close();
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Can not init software mixer"));
      return -1;
   }
   mixing = TRUE;
   return 0;
}

static void web_digi_exit(int input)
{
   if (input)
      return;
   mixing = FALSE;
   web_audio_close();
   _mixer_exit();
}

static int web_buffer_size(void)
{
   return CHUNK_FRAMES;
}

/* One chunk of the mixer's output, unsigned 16-bit stereo interleaved as the
 * library writes it for ALSA; silence before the mixer runs. */
EMSCRIPTEN_KEEPALIVE unsigned short *web_audio_mix(void)
{
   int i;
   if (mixing) {
      _mix_some_samples((uintptr_t)chunk, 0, FALSE);
   }
   else {
      for (i = 0; i < CHUNK_FRAMES * 2; i++)
         chunk[i] = 0x8000;
   }
   return chunk;
}

#pragma once
// The renderer's cheaper ways of drawing parts of a frame, each switchable so that it can be
// measured against the plain way inside one run (bench/README.md), and the measuring itself.
//
// LUM_LEVERS="name=0,name=1,..." (or "all=0") sets levers for a run. LUM_AB=name flips that
// lever (name+name: those, all: every one) every LUM_AB_BLOCK frames (10) and prints to
// standard error, now and then, the medians per setting of the frame interval, the process's processor time and the driving thread's over it, each
// block's first frame left out, with the load average. LUM_AB_SHOT=frame,frame,... draws those
// frames twice, as set and with every lever off, and prints the PSNR between the two pictures
// (LUM_AB_PNG=prefix also writes them). Profiling only: nothing here runs unless asked for.

#include <cstdint>
#include <string>
#include <vector>

namespace lum {

class Image;

struct RenderLevers {
  // On where they measured a gain (bench/README.md, "Levers"); the far cascade's, the aerial
  // image's and the terrain's middle level did not, beyond the runs' spread, and the shadow mask
  // lost.
  bool ao_table = true;   // the occlusion's sample directions turned by one rotation a pixel
  bool sky_mips = true;   // the sky radiance map's smaller levels made on the processor
  bool glow_alternate = true;  // the glow's chain drawn every other frame
  bool ao_quarter = true;  // the occlusion at a quarter of a wide 3D pass's size each way, not half
  bool far_cascade_alternate = false;  // the sun's farthest shadow cascade drawn every other frame
  bool aerial_cpu = false;  // the fog's aerial image made on the processor from the sky's levels
  bool terrain_mid = false;  // far terrain chunks draw a middle level (engine/render/detail.h)
  bool shadow_mask = false;  // the sun's shadow once into a half-size screen mask over a depth pass
  // Names and places, in one table for the environment's switches.
  struct Entry {
    const char* name;
    bool RenderLevers::*flag;
  };
  static const std::vector<Entry>& entries();
  bool* find(const std::string& name);
  // Applies LUM_LEVERS over the defaults.
  void from_environment();
  static RenderLevers all_off() {
    RenderLevers l;
    for (const Entry& e : entries()) l.*e.flag = false;
    return l;
  }
};

// Peak signal-to-noise ratio of b against a over the colour channels, in dB (infinite when equal;
// 0 when the sizes differ).
double image_psnr(const Image& a, const Image& b);

class LeverBench {
 public:
  LeverBench() = default;
  LeverBench(const LeverBench&) = delete;
  LeverBench& operator=(const LeverBench&) = delete;
  ~LeverBench();  // prints the whole run's figures
  // Reads LUM_AB, LUM_AB_BLOCK, LUM_AB_SHOT and LUM_AB_PNG.
  void from_environment();
  bool active() const { return !flags_.empty() || !shots_.empty(); }
  // At the start of each frame: records the interval just ended and sets the lever for this one.
  // True when this frame is to be drawn twice for the picture check.
  bool begin_frame(RenderLevers& levers);
  // After the two drawings of a shot frame.
  void shot(const Image& as_set, const Image& plain);

 private:
  struct Sample {
    double wall, process, thread;
    long pair;  // the pair of blocks (off, then on) it was taken in
  };
  void print() const;
  std::string name_;
  std::vector<bool RenderLevers::*> flags_;
  int block_ = 10;
  std::vector<long> shots_;
  std::string png_;
  long frame_ = -1;
  bool skip_next_ = true;  // the next interval is left out (a block's first, or after a shot)
  bool setting_ = false;
  double t_wall_ = 0, t_process_ = 0, t_thread_ = 0;
  std::vector<Sample> on_, off_;
};

}  // namespace lum

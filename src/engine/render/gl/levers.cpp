/*
 * Switches render options by name from environment variables and measures their cost by toggling
 * them in blocks of frames. RenderLevers holds one table of names and member pointers, which both
 * its own parsing and LeverBench read. LeverBench::begin_frame closes the timing of the previous
 * frame, then sets the flags for the one starting, so it has to run once per frame, before the
 * levers are read. Samples collect in on_ and off_, which print() reduces to medians. A true
 * return marks a frame listed in LUM_AB_SHOT, whose two images shot() compares.
 */
#include "engine/render/gl/levers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <sstream>

#include "engine/render/gl/gl_clock.h"
#include "engine/render/image.h"

namespace lum {

namespace {

double clock_ms(clockid_t c) {
  timespec ts{};
  clock_gettime(c, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes a copy because it sorts. An even count averages the middle two, so {1, 2, 4, 9} gives 3;
// an empty list gives 0, which print() relies on before any sample exists.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string load_average() {
  double a = 0, b = 0, c = 0;
  std::FILE* f = std::fopen("/proc/loadavg", "r");
  if (!f) return "?";
  const int n = std::fscanf(f, "%lf %lf %lf", &a, &b, &c);
  std::fclose(f);
  if (n != 3) return "?";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", a, b, c);
  return buf;
}

}  // namespace

const std::vector<RenderLevers::Entry>& RenderLevers::entries() {
  static const std::vector<Entry> e = {
      {"ao_table", &RenderLevers::ao_table},
      {"sky_mips", &RenderLevers::sky_mips},
      {"glow_alternate", &RenderLevers::glow_alternate},
      {"ao_quarter", &RenderLevers::ao_quarter},
      {"far_cascade_alternate", &RenderLevers::far_cascade_alternate},
      {"aerial_cpu", &RenderLevers::aerial_cpu},
      {"terrain_mid", &RenderLevers::terrain_mid},
      {"shadow_mask", &RenderLevers::shadow_mask},
  };
  return e;
}

bool* RenderLevers::find(const std::string& name) {
  for (const Entry& e : entries()) {
    if (name == e.name) return &(this->*e.flag);
  }
  return nullptr;
}

// Items apply left to right, so "all=0,ao_table" leaves just ao_table on. Only the exact value "0"
// turns a lever off; a bare name or any other text turns it on.
void RenderLevers::from_environment() {
  const char* s = std::getenv("LUM_LEVERS");
  if (!s) return;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    const std::size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    if (name == "all") {
      for (const Entry& e : entries()) this->*e.flag = eq == std::string::npos || item.substr(eq + 1) != "0";
    } else if (bool* f = find(name)) {
      *f = eq == std::string::npos || item.substr(eq + 1) != "0";
    } else if (!name.empty()) {
      std::fprintf(stderr, "LUM_LEVERS: no lever '%s'\n", name.c_str());
    }
  }
}

// Four values per pixel, the fourth ignored. If each colour value differs by 1, the mean square is
// 1 and the result about 48.13 dB. Identical images give infinity; empty or differently sized ones
// give 0.
double image_psnr(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.empty()) return 0.0;
  const auto& pa = a.data();
  const auto& pb = b.data();
  double sum = 0.0;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < pa.size(); i += 4) {
    for (std::size_t k = 0; k < 3; ++k) {
      const double d = double(pa[i + k]) - double(pb[i + k]);
      sum += d * d;
    }
    n += 3;
  }
  if (sum == 0.0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

LeverBench::~LeverBench() {
  if (!flags_.empty() && frame_ > 0) print();
}

void LeverBench::from_environment() {
  if (const char* s = std::getenv("LUM_AB"); s && *s) {
    // One lever, several joined by '+', or "all".
    name_ = s;
    std::stringstream in(name_);
    std::string item;
    while (std::getline(in, item, '+')) {
      bool found = false;
      for (const RenderLevers::Entry& e : RenderLevers::entries()) {
        if (item == e.name || item == "all") {
          flags_.push_back(e.flag);
          found = true;
        }
      }
      if (!found) std::fprintf(stderr, "LUM_AB: no lever '%s'\n", item.c_str());
    }
  }
  // A block's first frame is never sampled, so a length of 1 would leave nothing to measure. Text
  // that is not a number reads as 0 and becomes 2.
  if (const char* s = std::getenv("LUM_AB_BLOCK")) block_ = std::clamp(std::atoi(s), 2, 1000);
  if (const char* s = std::getenv("LUM_AB_SHOT")) {
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
      const long f = std::atol(item.c_str());
      if (f > 0) shots_.push_back(f);
    }
  }
  if (const char* s = std::getenv("LUM_AB_PNG")) png_ = s;
  if (!flags_.empty()) std::fprintf(stderr, "AB %s every %d frames, load %s\n", name_.c_str(), block_, load_average().c_str());
}

bool LeverBench::begin_frame(RenderLevers& levers) {
  ++frame_;
  // The thread clock counts the calling thread, so successive calls must come from the same one
  // for the differences to mean anything.
  const double w = wall_ms(), p = clock_ms(CLOCK_PROCESS_CPUTIME_ID), t = clock_ms(CLOCK_THREAD_CPUTIME_ID) + gl_thread_ms();
  const bool flipping = !flags_.empty();
  // The sample belongs to the frame just ended, so setting_ must still hold that frame's value
  // here, and the pair uses frame_ - 1. With blocks of 4, frames 0-3 are off and 4-7 on, both pair
  // 0; frame 8 starts pair 1.
  if (frame_ > 0 && !skip_next_ && flipping)
    (setting_ ? on_ : off_).push_back({w - t_wall_, p - t_process_, t - t_thread_, (frame_ - 1) / (2 * block_)});
  t_wall_ = w;
  t_process_ = p;
  t_thread_ = t;
  const bool shot = std::find(shots_.begin(), shots_.end(), frame_) != shots_.end();
  if (flipping) {
    setting_ = (frame_ / block_) % 2 == 1;
    // The picture check compares the levers on against the plain way.
    for (bool RenderLevers::*f : flags_) levers.*f = setting_ || shot;
    if (frame_ > 0 && frame_ % 100 == 0) print();
  }
  // Drops the frame that follows a switch, and shot frames, whose flags may not match setting_.
  skip_next_ = frame_ % block_ == 0 || shot;
  return shot;
}

void LeverBench::print() const {
  auto med = [](const std::vector<Sample>& s, double Sample::*m) {
    std::vector<double> v;
    v.reserve(s.size());
    for (const Sample& x : s) v.push_back(x.*m);
    return median(std::move(v));
  };
  const double won = med(on_, &Sample::wall), woff = med(off_, &Sample::wall);
  const double pon = med(on_, &Sample::process), poff = med(off_, &Sample::process);
  const double ton = med(on_, &Sample::thread), toff = med(off_, &Sample::thread);
  // Per pair of blocks: the ratio of the on block's median to the off block's.
  std::vector<double> rw, rp, rt;
  // Samples are appended in frame order, so the last one carries the highest pair number.
  const long pairs = on_.empty() ? 0 : on_.back().pair + 1;
  for (long k = 0; k < pairs; ++k) {
    std::vector<Sample> a, b;
    for (const Sample& x : on_)
      if (x.pair == k) a.push_back(x);
    for (const Sample& x : off_)
      if (x.pair == k) b.push_back(x);
    // A block yields at most block_ - 1 samples, so blocks shorter than 4 frames add no pair
    // ratios and show up in the overall medians alone.
    if (a.size() < 3 || b.size() < 3) continue;
    const double bw = med(b, &Sample::wall), bp = med(b, &Sample::process), bt = med(b, &Sample::thread);
    if (bw > 0) rw.push_back(med(a, &Sample::wall) / bw);
    if (bp > 0) rp.push_back(med(a, &Sample::process) / bp);
    if (bt > 0) rt.push_back(med(a, &Sample::thread) / bt);
  }
  std::fprintf(stderr,
               "AB %s frame %ld load %s | on n=%zu wall %.2f proc %.1f main %.2f | off n=%zu wall %.2f proc %.1f main %.2f"
               " | on/off wall %.3f proc %.3f main %.3f | pairs %zu: wall %.3f proc %.3f main %.3f\n",
               name_.c_str(), frame_, load_average().c_str(), on_.size(), won, pon, ton, off_.size(), woff, poff, toff,
               woff > 0 ? won / woff : 0.0, poff > 0 ? pon / poff : 0.0, toff > 0 ? ton / toff : 0.0, rw.size(),
               median(rw), median(rp), median(rt));
}

// File names use the current frame_, so this must run before the next begin_frame. png_ is a plain
// prefix: "out/" at frame 120 gives "out/120_set.png".
void LeverBench::shot(const Image& as_set, const Image& plain) {
  std::fprintf(stderr, "AB shot frame %ld: PSNR %.2f dB against every lever off\n", frame_, image_psnr(plain, as_set));
  if (!png_.empty()) {
    as_set.save_png(png_ + std::to_string(frame_) + "_set.png");
    plain.save_png(png_ + std::to_string(frame_) + "_plain.png");
  }
}

}  // namespace lum

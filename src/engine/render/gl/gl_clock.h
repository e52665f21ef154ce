#pragma once

namespace lum {

// Processor time, in ms, of Mesa's own GL thread, which does the driver's work when it runs
// one (see GlWindow::create); 0 when GL runs on the calling thread. Added to the calling
// thread's time, it gives what driving GL costs whichever thread does it. Profiling only.
double gl_thread_ms();

}  // namespace lum

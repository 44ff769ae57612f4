#pragma once

// The client's only ways of pausing: both keep window events, timers and sockets running.
namespace BusyWait {

// Lets the pending events run once and returns.
void letEventsRun();

// Lets events run until ms milliseconds have passed. A wait started by a handler inside this
// one keeps its own deadline and neither ends the other early. ms <= 0 lets events run once.
void Waitfor(int ms);

} // namespace BusyWait

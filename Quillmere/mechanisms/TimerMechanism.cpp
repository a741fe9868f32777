/*
 * Counts update calls in ticks and reports ticks divided by 6, using integer division, as a float.
 * For example 125 ticks reads as 20.
 */
#include "mechanisms/TimerMechanism.h"

#include <limits>

namespace Quillmere {

TimerMechanism::TimerMechanism(int64_t bx, int64_t by, int64_t bz, int64_t placedFace)
    : Mechanism(TimerMechanismType, bx, by, bz, placedFace) {
  setSize(0.5f, 0.5f, 0.5f);
}

TimerMechanism::TimerMechanism() : Mechanism(TimerMechanismType) {
  size = Vertex<3, float>(0.5f, 0.5f, 0.5f);
}

std::string TimerMechanism::getName() { return "Timer"; }
std::string TimerMechanism::getTooltip() { return "Timer\nOutput: Ticks since creation"; }
std::string TimerMechanism::getDescription() {
  return "Timer: outputs the number of ticks that have elapsed since the timer's creation, where each tick "
         "is "
         "1/10 of a second.";
}
int TimerMechanism::getNumOutputs() { return 1; }
MechanismValue TimerMechanism::getOutput(int64_t) { return MechanismValue(float(ticks / 6)); }

void TimerMechanism::update() {
  // A timer left running for a year of play stops at the largest count rather than wrapping.
  if (ticks < std::numeric_limits<int32_t>::max()) ++ticks;
}

MeshRange TimerMechanism::draw(LLVertexArray& array) { return drawTexturedBox(array, "timer", true); }

// The record is the raw int32 tick count.
uint64_t TimerMechanism::getExtraDataSize() { return 4; }
void TimerMechanism::serializeExtraData(Orvel::stream& stream) { Orvel::writeI32(stream, ticks); }
// The loaded count is taken as is, including a negative one.
void TimerMechanism::unserializeExtraData(Orvel::stream& stream) { ticks = Orvel::readI32(stream); }

}  // namespace Quillmere

// Registration of the scene event relays (lifecycle, delay, call, button, carry and attention zones).
#pragma once

namespace kh {

class TypeRegistry;

// Safe to call more than once.
void RegisterRelayTypes(TypeRegistry& r);

}  // namespace kh

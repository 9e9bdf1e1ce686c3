// Registration of the scene event relays (lifecycle, delay, call, button, carry and attention zones).
#pragma once

namespace kh {

class TypeRegistry;

// Safe to call more than once. Register the UI types first, so the Button and RichText
// fields carry their names.
void RegisterRelayTypes(TypeRegistry& r);

}  // namespace kh

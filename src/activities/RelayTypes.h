// Registration of the scene event relays (lifecycle, delay, call, button, carry and attention zones).
#pragma once

namespace kh {

class TypeRegistry;

void RegisterRelayTypes(TypeRegistry& r);

}  // namespace kh

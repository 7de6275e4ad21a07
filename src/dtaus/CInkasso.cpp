#include "dtaus/CInkasso.h"

#include "common/NotBuilt.h"

namespace kmdta {
void CInkasso::Inkasso2() { NotBuilt("CInkasso.Inkasso2"); }
bool CInkasso::Inkasso5() { NotBuilt("CInkasso.Inkasso5"); }
}  // namespace kmdta

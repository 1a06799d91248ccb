// Text made safe for an XML 1.0 attribute or element: the five markup
// characters as entities, and every byte XML cannot carry (a control byte
// other than TAB, LF and CR, a byte that is no UTF-8, a character outside
// XML's range) as the visible "\xNN" the text report uses.
#pragma once

#include <string>

namespace heurap {
namespace tool {

std::string XmlText(const std::string& text);

}  // namespace tool
}  // namespace heurap

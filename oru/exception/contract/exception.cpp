#include "oru/exception/contract/exception.h"

namespace oru {
namespace contract {

const char* Exception::what() const noexcept { return "ContractException"; }

}  // namespace contract
}  // namespace oru

// Where each rule of --inspect is written down: the section of the
// integrator's guide (docs/integrators_guide.md) a finding cites.
#pragma once

namespace heurap {
namespace tool {
namespace inspect {

constexpr char kContractLoading[] = "integrator's guide 1. Loading and unloading";
constexpr char kContractOperations[] = "integrator's guide 4. Each operation, its results and out-parameters";
constexpr char kContractAbi[] = "integrator's guide 9. The 32-bit ABI";
constexpr char kContractObjectModel[] = "integrator's guide 10. Checking a module of your own: the object model";
constexpr char kContractFile[] = "integrator's guide 10. Checking a module of your own: the file";

}  // namespace inspect
}  // namespace tool
}  // namespace heurap

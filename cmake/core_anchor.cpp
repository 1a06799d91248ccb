// Gives each library target a translation unit of its own, so that every
// target exists however the sources around it are laid out.
namespace {
[[maybe_unused]] int anchor = 0;
}

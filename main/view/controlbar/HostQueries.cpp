#include "main/view/controlbar/HostQueries.h"

namespace main {
namespace view {
namespace controlbar {

namespace {
HostQueries* current = nullptr;  // UI thread only
}

HostQueries* hostQueries() { return current; }
void setHostQueries(HostQueries* queries) { current = queries; }

}  // namespace controlbar
}  // namespace view
}  // namespace main

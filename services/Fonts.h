#pragma once

// The windows are designed in "MS Sans Serif", "Arial" and "Times New Roman";
// map them to installed families with the same metrics, so that sizes in
// pixels and points hold.
namespace Fonts {
void installSubstitutions();
}

#pragma once
// The two windows that only tell: About (version, licence, credits) and the keyboard shortcuts.
// At most one is open; nothing in them changes the job, so closing one is all they do.
namespace vesk {

enum class InfoWindow { About, Shortcuts };

}  // namespace vesk

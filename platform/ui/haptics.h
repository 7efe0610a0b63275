#pragma once
// Haptic feedback: desktops have none, so these do nothing; callers keep their intent.
namespace platform {
enum class HapticStyle { Light, Medium, Heavy, Selection, Success, Warning, Error };
inline void haptic(HapticStyle) {}
}  // namespace platform

// Event types of the visual framework and the one way every handler is invoked: an exception
// that leaves a handler ends it and is shown by the application's error box.
#pragma once
#include <functional>

using TNotifyEvent = std::function<void()>;

// Runs handler (when set); an exception it throws goes to Application.HandleException.
void FireEvent(const TNotifyEvent& handler);

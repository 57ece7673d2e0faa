#pragma once
// Accessibility of the design system's custom-painted controls: installs, once,
// the factory that gives them their interfaces (roles, names, states, actions).
// Every control calls this from its constructor.
void vtEnsureAccessibility();

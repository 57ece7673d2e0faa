#pragma once
// Accessibility of the design system's custom-painted controls: installs, once,
// the factory that gives them their interfaces (roles, names, states, actions).
// Every control calls this from its constructor.
void vtEnsureAccessibility();

class QWidget;

// Marks a widget that only decorates (a picture beside its text) as invisible
// to assistive technologies. Call it before the widget's accessibility is first
// asked for (in its constructor).
void vtHideFromAccessibility(QWidget* widget);

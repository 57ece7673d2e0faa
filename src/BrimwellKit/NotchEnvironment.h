#pragma once
// Values a content widget reads from the kit widgets around it: the resolved
// drawing style of its panel and the slot it sits in. A widget asks for its
// own value, else its parent's, and so on up; outside the kit it gets the
// defaults (automatic style, expanded slot).
#include "BrimwellKit/BrimwellState.h"
#include "BrimwellKit/BrimwellStyle.h"

class QWidget;

namespace NotchEnvironment {

void setStyle(QWidget* widget, const BrimwellStyle& style);
void setSection(QWidget* widget, BrimwellSection section);
BrimwellStyle style(const QWidget* widget);
BrimwellSection section(const QWidget* widget);

} // namespace NotchEnvironment

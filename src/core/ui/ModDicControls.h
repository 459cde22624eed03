#pragma once
// The dictionary applied to widgets (TModDic's TraControl).

#include <QString>

class QWidget;
class TModDic;

// Translates the control's visible text in place, recording its Spanish
// source text on the control. A painted button takes the translation as its
// hint and repaints; a paint box (PaintBoxCaption) only records its source
// and repaints, its paint handler translating the text.
void TraControl(TModDic& dic, QWidget* c, const QString& key = QString(), const QString& sDef = QString());

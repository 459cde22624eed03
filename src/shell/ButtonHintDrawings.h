#pragma once
// The drawings written in painted buttons' hints, drawn by the hint-text
// vector drawings: the source the shell registers with the button painter.

class HintDrawingSource;

HintDrawingSource& HintVectorButtonDrawings();

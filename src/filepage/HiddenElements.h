#pragma once
// The page elements kept apart from the page (never laid out): the help and
// explanatory texts and a few extra charts that the renderer and the report
// layouts use by name, each with its design size and label lines.

#include "filepage/PageModel.h"

#include <vector>

const std::vector<PageElement>& HiddenPageElements();
// The hidden element of that name, or null.
const PageElement* FindHiddenElement(const QString& name);

// Arranger: lays a sequence of widgets out one after the other from a starting position, with a
// constant spacing. This base keeps the list and moves everything along with the position; the
// column and row arrangers place the widgets and give them a common width or height. Widgets are
// not owned: whoever removes a widget from the GUI removes it here too.
#pragma once

#include <vector>

#include "geometry/Vertex.h"

class Widget;

class Arranger {
 public:
  // Where the first widget goes.
  Vertex<3, float> position{0.0f, 0.0f, 0.0f};
  // Caps of the common width (column) and height (row) when greater than 0.
  float maximumWidth = -1;
  float maximumHeight = -1;
  float spacing = 0;
  float commonWidth = 0;
  float commonHeight = 0;
  // In layout order; not owned.
  std::vector<Widget*> widgets;
  // Kept for owners that want a mark on their arranger; the arrangers never read it.
  bool auxiliaryFlag = false;

  Arranger() = default;
  virtual ~Arranger() = default;
  Arranger(const Arranger&) = delete;
  Arranger& operator=(const Arranger&) = delete;

  // index -1 appends; otherwise from 0 to the number of widgets. Answers the index used.
  virtual int insertWidget(Widget* widget, int index);
  // The index must name an entry.
  virtual void removeWidgetAt(int index);
  virtual void setMaximumWidth(float value);
  virtual void setMaximumHeight(float value);
  virtual void setSpacing(float value);
  // Moves every widget by the change of position.
  virtual void setPosition(float x, float y, float z);
  virtual void setAuxiliaryFlag(bool value);
  virtual void fitWidths();
  virtual void fitHeights();
  // The first index holding the widget, or -1.
  virtual int indexOf(Widget* widget);
  virtual float getTotalHeight();
  virtual float getTotalWidth();
  virtual float getX();
  virtual float getY();
  virtual float getZ();

 protected:
  // The common extent for inserting a widget of the given extent, capped when the cap is set.
  static float grownCommon(float common, float extent, float cap);
};

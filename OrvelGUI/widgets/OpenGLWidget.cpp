#include "widgets/OpenGLWidget.h"

OpenGLWidget::OpenGLWidget(Widget* parent) : Widget(parent) {}

OpenGLWidget::~OpenGLWidget() = default;

bool OpenGLWidget::isOpenGLWidget() { return true; }

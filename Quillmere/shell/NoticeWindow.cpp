#include "shell/NoticeWindow.h"

#include "core/SignalRegistry_t.h"
#include "widgets/Button.h"
#include "widgets/TextDisplay.h"

namespace Quillmere {

NoticeWindow::NoticeWindow(Widget* parent, const std::string& text) : OrvelWindow(parent) {
  setDimensions(34.0f, 10.0f, 1.0f);
  setPersonalColor(0.6f, 0.45f, 0.45f, 1.0f);
  setDrawPriority(200);
  centerHorizontally();
  centerVertically();

  message = new TextDisplay(this, "");
  message->addTextStyle(MultiLine);
  message->setHorizontalTextAlignment(Centered);
  message->setDimensions(33.0f, 6.0f, 1.0f);
  // High enough in the window that four lines of text stay clear of the Ok button.
  message->setPosition(0.5f, 1.5f, 0.0f);
  message->setFontSize(1.5f);
  message->setText(text);

  okButton = new Button(this, "Ok");
  okButton->getTextDisplay()->setFontSize(1.5f);
  // Stands on the bottom edge rather than hanging from a point just above it.
  okButton->orientFromParent(BottomLeft);
  okButton->orientFromPersonal(BottomLeft);
  okButton->centerHorizontally();
  okButton->setY(1.0f);
  getSignalRegistry()->connect(okButton, "mouse pressed", static_cast<Widget*>(this), &Widget::windowClose);
}

NoticeWindow::~NoticeWindow() = default;

}  // namespace Quillmere

/*
 * Routes the application's message boxes through a replaceable MessageBoxes instance and decides
 * whether a window can be shown at all. The real implementation echoes warnings and errors to
 * standard error before showing a modal QMessageBox. reportError builds its text from the
 * exception's kind and message.
 */
#include "messages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/error.h"
#include "platform/process/desktop.h"

namespace tw {

namespace {

class RealMessageBoxes final : public MessageBoxes {
 public:
  // Warnings and errors reach standard error even when no box can be shown.
  void show(MsgIcon icon, const QString& caption, const QString& text) override {
    if (icon == MsgIcon::Warning || icon == MsgIcon::Error)
      std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    if (!haveDisplay()) return;
    QMessageBox::Icon qicon = QMessageBox::Information;
    switch (icon) {
      case MsgIcon::None:
        qicon = QMessageBox::NoIcon;
        break;
      case MsgIcon::Information:
        qicon = QMessageBox::Information;
        break;
      case MsgIcon::Warning:
        qicon = QMessageBox::Warning;
        break;
      case MsgIcon::Error:
        qicon = QMessageBox::Critical;
        break;
      case MsgIcon::Question:
        qicon = QMessageBox::Question;
        break;
    }
    QMessageBox box(qicon, caption, text, QMessageBox::Ok);
    box.exec();
  }
};

RealMessageBoxes realBoxes;
MessageBoxes* current = nullptr;

}  // namespace

// A null installed pointer falls back to the real boxes.
MessageBoxes& messageBoxes() {
  return current ? *current : realBoxes;
}

void setMessageBoxes(MessageBoxes* boxes) {
  current = boxes;
}

bool haveDisplay() {
  // A QCoreApplication or QGuiApplication alone cannot show widgets, so only a QApplication
  // counts. Qt's minimal platform has no windows either.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  if (QGuiApplication::platformName() == QLatin1String("minimal")) return false;
  // Asked once: the answer does not change while the run lasts.
  static const bool canShow = process::canShowWindows();
  return canShow;
}

void reportError(const std::exception& e) {
  printErrorLine(e);
  const QString kind = QString::fromStdString(errorKind(e));
  const QString message = QString::fromUtf8(e.what());
  // The real boxes are bypassed here because their show() would add a second stderr line after
  // printErrorLine. Installed boxes get the report through show().
  if (&messageBoxes() == &realBoxes) {
    if (!haveDisplay()) return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    kind + QStringLiteral(": ") + message, QMessageBox::Ok);
    box.exec();
    return;
  }
  messageBoxes().show(MsgIcon::Error, QStringLiteral("Application Error"),
                      kind + QStringLiteral(": ") + message);
}

}  // namespace tw

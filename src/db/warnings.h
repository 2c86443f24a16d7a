#pragma once
// What the data module and the rights record tell the user: a setting that is
// missing, a rights row that is not there, a connection that failed. The data
// layer only reports; the application installs how it is shown (message boxes
// in the program, a recorder in tests).
#include <QString>
#include <exception>

namespace tw {

// Plain: a box with no icon (the missing rights row).
enum class WarningLevel { Plain, Information, Warning };

class Warnings {
 public:
  virtual ~Warnings() = default;
  // Something the user can mend, with the caption and text to show.
  virtual void warn(WarningLevel level, const QString& caption, const QString& text) = 0;
  // An error while reading the settings or connecting, reported as the
  // application reports errors.
  virtual void error(const std::exception& e) = 0;
};

// The warnings in use: those installed, otherwise one line each on standard error.
Warnings& warnings();
// Installs `w` (not owned; nullptr restores the default).
void setWarnings(Warnings* w);

}  // namespace tw

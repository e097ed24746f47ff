// Where F12 puts its screenshots: the user's pictures folder as the desktop's
// user-dirs file names it, else ~/Pictures when there is one, else the home folder.
#pragma once

#include <ctime>
#include <string>

namespace hosts {

// From HOME and XDG_CONFIG_HOME.
std::string PicturesFolder();
std::string PicturesFolder(const std::string& home, const std::string& config_home);

// XDG_PICTURES_DIR from the text of a user-dirs.dirs file, "$HOME" expanded; empty
// when the file does not set it to a usable path.
std::string PicturesEntry(const std::string& user_dirs, const std::string& home);

// "kesh-2024-05-01-13-45-07.png"; a second shot in the same second gets "-2", and so on.
std::string ScreenshotName(const std::tm& local_time, int nth);

}  // namespace hosts

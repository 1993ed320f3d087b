/*
 * Decides whether the running program sits in a transient location and, for the
 * app_install_warning command, returns the warning text or null.
 */
#include "install_location.hpp"

#include "build_settings.hpp"
#include "executable_path.hpp"
#include "utf8.hpp"

namespace gscope {

std::optional<std::string> install_warning_for(std::string_view path) {
  // These are plain case-sensitive substring and prefix tests on the path, and any one match is
  // enough.
  bool transient = path.find("AppTranslocation") != std::string_view::npos || path.starts_with("/Volumes/") ||
                   path.find("/Downloads/") != std::string_view::npos;
  if (!transient) return std::nullopt;
  return "检测到应用正从磁盘映像/下载目录/临时重定位路径运行：macOS 每次启动会更换路径，屏幕录制授权无法保存（每次重新弹权限）。请把 " +
         std::string(build::bundle_name) +
         ".app 拖到 /Applications，退出后从 Applications 重新打开，再授权一次即可永久生效。";
}

CommandSpec app_install_warning_command() {
  return {"app_install_warning", {}, Execution::Inline, [](const json&) -> json {
            auto path = executable_path();
            // An unreadable executable path gives null, the same as no warning.
            if (!path) return nullptr;
            auto warning = install_warning_for(to_utf8_lossy(path->native()));
            return warning ? json(*warning) : json(nullptr);
          }};
}

}  // namespace gscope

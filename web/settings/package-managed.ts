// What the update panel says when the system's package manager owns the program (installed
// from the Debian package, or in a folder the user cannot write to): the host does not replace
// such a program, so the panel names the new version and who installs it instead of offering
// a download.

export function packageManagedText(version: string | null): string {
  return `本程序由系统的软件包管理器安装，也由它更新：请用软件包管理器升级到 v${version ?? ''}（例如 sudo apt update && sudo apt upgrade）。`;
}

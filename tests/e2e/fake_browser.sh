# Sourced by the end-to-end scripts: a fake web browser made the default one through the
# freedesktop MIME associations of a scratch XDG config and data home below ROOT.
#   fake_browser ROOT SECONDS
# The browser writes its arguments to ROOT/args and the names in the folder of the page it was
# given to ROOT/seen and every file below that folder to ROOT/tree ("./images/a.png"), then
# stays SECONDS seconds, as an open browser does. The caller exports
# XDG_CONFIG_HOME=ROOT/config and XDG_DATA_HOME=ROOT/data for the programs it runs.
fake_browser() {
  local root=$1 seconds=$2
  mkdir -p "$root/bin" "$root/config" "$root/data/applications"
  cat > "$root/bin/fake-browser" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" > "$root/args"
last=''; for a in "\$@"; do last="\$a"; done
ls -A "\$(dirname "\${last#file://}")" > "$root/seen" 2>/dev/null
(cd "\$(dirname "\${last#file://}")" && find . -type f | LC_ALL=C sort) > "$root/tree" 2>/dev/null
sleep $seconds
SCRIPT
  chmod +x "$root/bin/fake-browser"
  printf '[Default Applications]\ntext/html=fake-browser.desktop;\n' > "$root/config/mimeapps.list"
  printf '[Desktop Entry]\nType=Application\nName=Fake\nExec=%s %%u\n' "$root/bin/fake-browser" \
    > "$root/data/applications/fake-browser.desktop"
}

#!/usr/bin/env bash
# Checks Korvane Light as a desktop program: installed into a temporary folder ("layout"), its
# desktop entry, AppStream file and file type as the desktop reads them ("desktop"), and the Debian
# package that CPack makes ("package"). Run by ctest:
#   check-install.sh Packaging_Facts.sh layout|desktop|package
# Each failure prints one line that says what is wrong; the exit status is 1 when any check failed.
set -uo pipefail

Facts=$1
Mode=$2
# shellcheck source=/dev/null
source "$Facts"

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
Failures=0

# The real maps lie in the build's shared folder, or in $KORVANE_SHARED_DIR/maps when that is set;
# the checks that need only some map of the game take the fixture builder's, so they run in every clone.
[ -n "${KORVANE_SHARED_DIR:-}" ] && Maps_Dir=$KORVANE_SHARED_DIR/maps
Game_Map=$Work/Fixture.Challenge.Gbx
"$Build_Dir/bin/write_fixture_map" "$Game_Map" || { echo "FAIL: write_fixture_map cannot write $Game_Map"; exit 1; }

Fail() {
  echo "FAIL: $*"
  Failures=$((Failures + 1))
}

# Every file an install holds, below its prefix, with its mode. Nothing else may be installed.
Installed_Files() {
  cat <<EOF
bin/korvane                                        755
bin/korvane-gbx                                    755
share/korvane-light/Blocks-Alpine.Lst              644
share/korvane-light/Blocks-Bay.Lst                 644
share/korvane-light/Blocks-Coast.Lst               644
share/korvane-light/Blocks-Island.Lst              644
share/korvane-light/Blocks-Rally.Lst               644
share/korvane-light/Blocks-Speed.Lst               644
share/korvane-light/Blocks-Stadium.Lst             644
share/applications/$App_Id.desktop                 644
share/mime/packages/$App_Id.xml                    644
share/metainfo/$App_Id.metainfo.xml                644
share/icons/hicolor/16x16/apps/$App_Id.png         644
share/icons/hicolor/22x22/apps/$App_Id.png         644
share/icons/hicolor/24x24/apps/$App_Id.png         644
share/icons/hicolor/32x32/apps/$App_Id.png         644
share/icons/hicolor/48x48/apps/$App_Id.png         644
share/icons/hicolor/64x64/apps/$App_Id.png         644
share/icons/hicolor/128x128/apps/$App_Id.png       644
share/icons/hicolor/256x256/apps/$App_Id.png       644
share/icons/hicolor/scalable/apps/$App_Id.svg      644
share/man/man1/korvane.1.gz                        644
share/man/man1/korvane-gbx.1.gz                    644
share/doc/$Package_Name/copyright                  644
share/doc/$Package_Name/changelog.gz               644
share/bash-completion/completions/korvane-gbx      644
EOF
}

# Installs the build into Work/destdir as a package manager would: DESTDIR with the prefix /usr.
# Root is then the prefix's folder.
Install_With_Destdir() {
  Root="$Work/destdir/usr"
  if ! DESTDIR="$Work/destdir" cmake --install "$Build_Dir" --prefix /usr >"$Work/destdir.log" 2>&1; then
    Fail "cmake --install with DESTDIR failed:"
    sed 's/^/  /' "$Work/destdir.log"
  fi
}

# Compares an installed tree with Installed_Files: every file there with its mode, nothing else.
Check_Tree() {
  local Root=$1 Label=$2 Path Mode Found
  while read -r Path Mode; do
    if [ ! -f "$Root/$Path" ]; then
      Fail "$Label: $Path is missing"
    elif [ "$(stat -c %a "$Root/$Path")" != "$Mode" ]; then
      Fail "$Label: $Path has mode $(stat -c %a "$Root/$Path"), not $Mode"
    fi
  done < <(Installed_Files)
  while read -r Found; do
    if ! Installed_Files | awk '{print $1}' | grep -qxF "$Found"; then
      case $Found in
        bin/*) Fail "$Label: bin/ holds $Found besides the two programs" ;;
        *) Fail "$Label: $Found is installed but belongs to no part of the program" ;;
      esac
    fi
  done < <(cd "$Root" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
}

# The placeholders that configure_file fills in, left in a file the build made.
Check_Filled_In() {
  local File=$1
  if grep -qE '@[A-Z_]+@' "$File"; then
    Fail "$File still holds $(grep -oE '@[A-Z_]+@' "$File" | sort -u | tr '\n' ' ')"
  fi
}

# The icon in every size of the hicolor theme, and the scalable picture drawing the same emblem.
Check_Icons() {
  local Root=$1 Size Kind Difference
  for Size in 16 22 24 32 48 64 128 256; do
    Kind=$(file -b "$Root/share/icons/hicolor/${Size}x${Size}/apps/$App_Id.png")
    [[ $Kind == "PNG image data, $Size x $Size,"* ]] ||
      Fail "the ${Size}x${Size} icon is not a PNG of that size: $Kind"
  done
  local Svg="$Root/share/icons/hicolor/scalable/apps/$App_Id.svg"
  [[ $(file -b "$Svg") == *"SVG Scalable Vector Graphics image"* ]] || Fail "the scalable icon is not an SVG: $(file -b "$Svg")"
  xmllint --noout "$Svg" 2>"$Work/svg.log" || Fail "the scalable icon is not well-formed XML: $(head -1 "$Work/svg.log")"
  # Drawn by librsvg, as the desktop draws it, it must match the 256 pixel PNG within antialiasing.
  if rsvg-convert -w 256 -h 256 "$Svg" -o "$Work/scalable-256.png" 2>"$Work/rsvg.log"; then
    Difference=$(compare -metric RMSE "$Work/scalable-256.png" "$Root/share/icons/hicolor/256x256/apps/$App_Id.png" \
                 null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
    awk -v D="${Difference:-1}" 'BEGIN { exit !(D < 0.05) }' ||
      Fail "the scalable icon drawn at 256 pixels differs from the 256 pixel icon (RMSE ${Difference:-unknown}, at most 0.05)"
  else
    Fail "rsvg-convert cannot draw the scalable icon: $(head -1 "$Work/rsvg.log")"
  fi
}

# A file compressed as Debian compresses its documentation, by gzip -9n: no file name and no time stamp
# in its header (so that the same sources make the same package), and the best compression.
Check_Debian_Gzip() {
  local File=$1 Header
  # ID1 ID2 CM FLG, MTIME (4 bytes), XFL: 2 is the slowest, best compression.
  Header=$(od -An -tx1 -N9 "$File" | tr -d ' \n')
  [ "$Header" = 1f8b08000000000002 ] ||
    Fail "$File is not compressed by gzip -9n (header $Header, not 1f8b08000000000002)"
}

# A compressed manual page renders without a warning and carries the version and the release date.
Check_Manual_Page() {
  local Compressed=$1 Page Name Warnings
  Name=$(basename "$Compressed" .1.gz)
  Check_Debian_Gzip "$Compressed"
  Page="$Work/$Name.1"
  gzip -dc "$Compressed" >"$Page" || { Fail "$Compressed does not decompress"; return; }
  Check_Filled_In "$Page"
  Warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$Page" 2>&1)
  [ -z "$Warnings" ] || Fail "groff warns about $Name.1: $Warnings"
  Warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$Page" 2>&1 >"$Work/$Name.txt")
  [ -z "$Warnings" ] || Fail "man -l warns about $Name.1: $Warnings"
  grep -q "^Korvane Light $Version  *$Release_Date  *${Name^^}(1)\$" "$Work/$Name.txt" ||
    Fail "$Name.1 does not end with \"Korvane Light $Version\" and \"$Release_Date\": $(tail -1 "$Work/$Name.txt")"
  grep -qE "^       $Name +- " "$Work/$Name.txt" || Fail "$Name.1 has no NAME line for $Name"
}

# The changelog: a Debian changelog whose latest entry is this version, released on the release date.
Check_Changelog() {
  local Compressed=$1 Field Want Value
  Check_Debian_Gzip "$Compressed"
  gzip -dc "$Compressed" >"$Work/changelog" || { Fail "$Compressed does not decompress"; return; }
  Check_Filled_In "$Work/changelog"
  while read -r Field Want; do
    Value=$(dpkg-parsechangelog -l "$Work/changelog" -S "$Field" 2>&1)
    [ "$Value" = "$Want" ] || Fail "the changelog's latest $Field is \"$Value\", not \"$Want\""
  done <<EOF
Source     $Package_Name
Version    $Version
Timestamp  $(date -u -d "$Release_Date 12:00" +%s)
EOF
}

# The words bash's completion offers for a command line typed so far (ending in a space: a new word).
Completions_Of() {
  bash --norc --noprofile -c '
    source "$1" || exit 1
    read -ra COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$2
    COMP_POINT=${#COMP_LINE}
    complete -p korvane-gbx >/dev/null || exit 1
    _korvane_gbx korvane-gbx "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' bash "$1" "$2" 2>&1
}

# The bash completion: bash sources it, it registers itself for korvane-gbx, and it completes the
# commands that korvane-gbx lists, a command's options, and the command that help describes.
Check_Bash_Completion() {
  local Completion=$1 Tool=$2 Line Want Got Commands
  [ -f "$Completion" ] || return
  Commands=$("$Tool" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\) .*/\1/p' | LC_ALL=C sort | tr '\n' ' ')
  while IFS='|' read -r Line Want; do
    Got=$(Completions_Of "$Completion" "$Line")
    [ "$Got" = "$Want" ] || Fail "bash completes \"$Line\" as \"$Got\", not \"$Want\""
  done <<EOF
korvane-gbx bl|blocks 
korvane-gbx help thu|thumbnail 
korvane-gbx |$Commands
korvane-gbx thumbnail --o|--output 
korvane-gbx info -|--help --json 
EOF
}

# Every command of korvane-gbx, and every option of each, is described in its manual page.
Check_Manual_Covers_Tool() {
  local Tool=$1 Manual=$2 Command Option
  local Commands Described
  Commands=$("$Tool" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z-]*\) .*/\1/p')
  [ -n "$Commands" ] || Fail "korvane-gbx --help lists no commands"
  Described=$(sed -n '/^COMMANDS$/,/^[A-Z]/p' "$Manual")
  for Command in $Commands; do
    grep -q "^       $Command\( \|\$\)" <<<"$Described" || Fail "korvane-gbx.1 does not describe the command $Command"
    for Option in $("$Tool" "$Command" --help | sed -n 's/^  \(-[a-z0-9], \)\{0,1\}-\{1,2\}\([a-z0-9-]*\).*/\2/p'); do
      case $Option in help) continue ;; esac
      grep -qE -- "(^|[^a-z0-9-])--?$Option([^a-z0-9-]|\$)" "$Manual" ||
        Fail "korvane-gbx.1 does not describe $Command's option --$Option"
    done
  done
}

Check_Layout() {
  local Prefix
  Install_With_Destdir
  Check_Tree "$Root" "DESTDIR install"
  # An install straight into a prefix, as a person installs into ~/.local, lays out the same files.
  Prefix="$Work/prefix"
  cmake --install "$Build_Dir" --prefix "$Prefix" >"$Work/prefix.log" 2>&1 || Fail "cmake --install --prefix failed: $(tail -1 "$Work/prefix.log")"
  Check_Tree "$Prefix" "install into a prefix"

  Check_Icons "$Root"
  Check_Manual_Page "$Root/share/man/man1/korvane.1.gz"
  Check_Manual_Page "$Root/share/man/man1/korvane-gbx.1.gz"
  Check_Manual_Covers_Tool "$Root/bin/korvane-gbx" "$Work/korvane-gbx.txt"
  Check_Filled_In "$Root/share/doc/$Package_Name/copyright"
  Check_Changelog "$Root/share/doc/$Package_Name/changelog.gz"
  Check_Bash_Completion "$Root/share/bash-completion/completions/korvane-gbx" "$Root/bin/korvane-gbx"

  if ldd "$Root/bin/korvane" | grep -q 'not found'; then
    Fail "the installed korvane misses libraries: $(ldd "$Root/bin/korvane" | grep 'not found' | tr -s ' \t' ' ')"
  fi
  [ "$("$Root/bin/korvane-gbx" --version)" = "korvane-gbx $Version" ] ||
    Fail "the installed korvane-gbx --version says \"$("$Root/bin/korvane-gbx" --version)\", not \"korvane-gbx $Version\""
  # Every real map, described by the installed program.
  local Maps=("$Maps_Dir"/*.Gbx)
  if [ ! -f "${Maps[0]}" ]; then
    echo "SKIP: the installed korvane-gbx info on every real map: no real maps (*.Gbx) in $Maps_Dir: set KORVANE_SHARED_DIR to a folder whose maps/ holds some"
  elif ! "$Root/bin/korvane-gbx" info "${Maps[@]}" >"$Work/info.txt" 2>&1; then
    Fail "the installed korvane-gbx info fails on the real maps: $(grep -v '^[A-Z][a-z ]*: ' "$Work/info.txt" | head -3)"
  elif [ "$(grep -c '^Environment: ' "$Work/info.txt")" != "${#Maps[@]}" ]; then
    Fail "the installed korvane-gbx info names the environment of $(grep -c '^Environment: ' "$Work/info.txt") of ${#Maps[@]} maps"
  fi
  Check_Installed_Editor_Finds_Its_Names "$Root"
}

# The installed editor, started offscreen with a Stadium map on its command line, finds the Stadium
# name list in share/korvane-light (it says where when its name-list log is on), not beside itself
# and not in the user's folder, which is empty here.
Check_Installed_Editor_Finds_Its_Names() {
  local Root=$1 Map="$Work/Stadium.Challenge.Gbx" Log="$Work/editor.log" Expected Editor_Pid
  "$Root/bin/korvane-gbx" expand -o "$Map" "$Game_Map" >/dev/null 2>&1 ||
    { Fail "the installed korvane-gbx cannot expand a game map"; return; }
  Expected="korvane.namelists: block name list for Stadium is $Root/share/korvane-light/Blocks-Stadium.Lst"
  mkdir -p "$Work/editor-home"
  env HOME="$Work/editor-home" XDG_DATA_HOME="$Work/editor-home/data" QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES="korvane.namelists.info=true" "$Root/bin/korvane" "$Map" >"$Log" 2>&1 &
  Editor_Pid=$!
  for _ in $(seq 1 100); do
    grep -q "block name list" "$Log" && break
    sleep 0.1
  done
  kill "$Editor_Pid" 2>/dev/null || true
  wait "$Editor_Pid" 2>/dev/null || true
  grep -qxF "$Expected" "$Log" ||
    Fail "the installed korvane does not find its Stadium names in share/korvane-light: $(grep -v XDG_RUNTIME "$Log" | head -3)"
}

# The value of Key in the [Desktop Entry] group of a desktop file.
Desktop_Value() {
  sed -n "/^\[Desktop Entry\]/,/^\[/s/^$2=//p" "$1"
}

# The first 62 bytes of a challenge's file, as far as its file type reads: "GBX", version 6, "BUCR",
# class 0x03043000, the user-data size, Count header chunks (First of First_Size bytes, then those of
# the Forever games; a sixth, 0x03043008, as later games write it), and the first chunk's version byte.
Challenge_Header() {
  local Count=$1 First=$2 First_Size=$3 Version=$4 Chunk
  printf 'GBX\x06\x00BUCR'
  Little32 0x03043000
  Little32 5000
  Little32 "$Count"
  Little32 "$First"
  Little32 "$First_Size"
  for Chunk in 0x03043003 0x03043004 0x03043005 0x03043007 0x03043008; do
    [ "$Count" -gt 1 ] || break
    Count=$((Count - 1))
    Little32 "$Chunk"
    Little32 $((0x80000010))
  done
  printf "\\x$(printf %02x "$Version")"
}

# A number as the four bytes of a little-endian 32-bit value.
Little32() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}

# The content type that GIO gives a file with the MIME database of Data_Dirs and nothing else.
Content_Type() {
  XDG_DATA_HOME="$Work/home" XDG_DATA_DIRS="$Data_Dirs" gio info -a standard::content-type "$1" 2>&1 |
    sed -n 's/^ *standard::content-type: //p'
}

Check_Desktop() {
  local Desktop Metainfo Mime Output Type
  Install_With_Destdir
  Desktop="$Root/share/applications/$App_Id.desktop"
  Metainfo="$Root/share/metainfo/$App_Id.metainfo.xml"
  Mime="$Root/share/mime/packages/$App_Id.xml"
  for File in "$Desktop" "$Metainfo" "$Mime"; do
    [ -f "$File" ] || { Fail "$File is not installed"; return; }
    Check_Filled_In "$File"
  done

  Output=$(desktop-file-validate "$Desktop" 2>&1) || Fail "desktop-file-validate rejects the desktop entry"
  [ -z "$Output" ] || Fail "desktop-file-validate: $Output"
  Output=$(appstreamcli validate --no-net "$Metainfo" 2>&1) || Fail "appstreamcli validate rejects the metainfo file: $Output"
  if grep -qE '^[EW]: ' <<<"$Output"; then Fail "appstreamcli validate: $(grep -E '^[EW]: ' <<<"$Output")"; fi
  Output=$(appstreamcli validate-tree --no-net "$Root" 2>&1) || Fail "appstreamcli validate-tree rejects the installed tree: $Output"

  # What the desktop entry, the metainfo file and the MIME package say of one another.
  local Exec Icon Declared
  Exec=$(Desktop_Value "$Desktop" Exec)
  [ "$Exec" = "korvane %f" ] || Fail "the desktop entry starts \"$Exec\", not \"korvane %f\" (one file, opened at start)"
  [ -x "$Root/bin/$(Desktop_Value "$Desktop" TryExec)" ] || Fail "TryExec names no installed program"
  Icon=$(Desktop_Value "$Desktop" Icon)
  [ "$Icon" = "$App_Id" ] || Fail "the desktop entry's icon is \"$Icon\", not the application id $App_Id"
  [ -f "$Root/share/icons/hicolor/48x48/apps/$Icon.png" ] || Fail "no installed icon is named \"$Icon\""
  Declared=$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$Mime")
  [ "$Declared" = "$Challenge_Type" ] || Fail "the MIME package declares \"$Declared\", not $Challenge_Type"
  [ "$(Desktop_Value "$Desktop" MimeType)" = "$Challenge_Type;" ] ||
    Fail "the desktop entry opens \"$(Desktop_Value "$Desktop" MimeType)\", not $Challenge_Type;"
  local Query Expected
  while read -r Query Expected; do
    Output=$(xmllint --xpath "string($Query)" "$Metainfo")
    [ "$Output" = "$Expected" ] || Fail "the metainfo file's $Query is \"$Output\", not \"$Expected\""
  done <<EOF
/component/id                          $App_Id
/component/launchable                  $App_Id.desktop
/component/url[@type="homepage"]       $Homepage
/component/provides/mediatype          $Challenge_Type
/component/releases/release/@version   $Version
/component/releases/release/@date      $Release_Date
EOF
  [ "$(xmllint --xpath 'count(/component/screenshots/screenshot[caption and image])' "$Metainfo")" = 3 ] ||
    Fail "the metainfo file has not three screenshots, each with a caption and an image"

  # The MIME package: well-formed, then compiled into a database of its own beside the freedesktop
  # types (Debian ships no schema of it; update-mime-database reports what it cannot read).
  xmllint --noout "$Mime" 2>"$Work/mime.log" || Fail "the MIME package is not well-formed: $(head -1 "$Work/mime.log")"
  mkdir -p "$Work/mime-data/mime/packages" "$Work/home"
  cp /usr/share/mime/packages/freedesktop.org.xml "$Mime" "$Work/mime-data/mime/packages/"
  Data_Dirs="$Work/mime-data"
  Output=$(XDG_DATA_DIRS="$Data_Dirs" update-mime-database "$Data_Dirs/mime" 2>&1) || Fail "update-mime-database fails: $Output"
  [ -z "$Output" ] || Fail "update-mime-database: $Output"

  # Maps named as the game names them and otherwise, and files that only look like one: a real map when
  # there are real maps, else the header of one as the Forever games write it, which is all the file
  # type reads.
  local Files="$Work/files" Map
  mkdir -p "$Files"
  Map="$Maps_Dir/gbxnet__StarStadiumE.Challenge.Gbx"
  if [ ! -f "$Map" ]; then
    echo "No real map in $Maps_Dir (set KORVANE_SHARED_DIR): the file type is checked on a challenge's header made here"
    Map="$Files/forever-header"
    Challenge_Header 5 0x03043002 45 11 >"$Map"
  fi
  cp "$Map" "$Files/StarStadiumE.Challenge.Gbx"
  cp "$Map" "$Files/StarStadiumE.Challenge_3_.Gbx"
  cp "$Map" "$Files/renamed-map"
  printf 'not a map\n' >"$Files/Upper.CHALLENGE.GBX"
  { head -c 9 "$Map"; printf '\x00\x30\x09\x03'; tail -c +14 "$Map"; } >"$Files/replay-class"
  { printf 'GBY'; tail -c +4 "$Map"; } >"$Files/not-gbx"
  { printf 'GBX\x05'; tail -c +5 "$Map"; } >"$Files/gbx-version-5"
  { head -c 61 "$Map"; printf '\x0a'; tail -c +63 "$Map"; } >"$Files/header-chunk-version-10"
  Challenge_Header 6 0x03043002 57 13 >"$Files/Stadium.Map.Gbx"
  cp "$Files/Stadium.Map.Gbx" "$Files/maniaplanet-map"
  local Name Want Why
  while read -r Name Want Why; do
    Type=$(Content_Type "$Files/$Name")
    if [ "$Want" = yes ] && [ "$Type" != "$Challenge_Type" ]; then
      Fail "$Name is \"$Type\", not $Challenge_Type ($Why)"
    elif [ "$Want" = no ] && [ "$Type" = "$Challenge_Type" ]; then
      Fail "$Name is taken for $Challenge_Type ($Why)"
    fi
  done <<EOF
StarStadiumE.Challenge.Gbx      yes  a map: name and header
StarStadiumE.Challenge_3_.Gbx   yes  a map under another name: header alone
renamed-map                     yes  header alone
Upper.CHALLENGE.GBX             yes  name alone, in capitals
replay-class                    no   a GBX header of another class
not-gbx                         no   no GBX signature
gbx-version-5                   no   a GBX version older than the Forever games write
header-chunk-version-10         no   a header chunk older than the Forever games write
Stadium.Map.Gbx                 no   a TrackMania 2020 map: its name and its header
maniaplanet-map                 no   a ManiaPlanet or TrackMania 2020 header alone
EOF

  # Registered as the desktop does after an install (Debian's triggers run update-desktop-database),
  # the editor is the application for challenges.
  mkdir -p "$Work/apps/applications"
  cp "$Desktop" "$Work/apps/applications/"
  Output=$(update-desktop-database "$Work/apps/applications" 2>&1)
  [ -z "$Output" ] || Fail "update-desktop-database: $Output"
  Output=$(PATH="$Root/bin:$PATH" XDG_DATA_HOME="$Work/home" XDG_DATA_DIRS="$Work/apps:$Data_Dirs" \
           gio mime "$Challenge_Type" 2>&1)
  grep -q "^Default application for .$Challenge_Type.: $App_Id.desktop\$" <<<"$Output" ||
    Fail "gio does not open $Challenge_Type with $App_Id.desktop: $(head -1 <<<"$Output")"
}

Check_Package() {
  local Architecture Deb Output
  Architecture=$(dpkg --print-architecture)
  if ! cpack -G DEB --config "$Build_Dir/CPackConfig.cmake" -B "$Work/cpack" >"$Work/cpack.log" 2>&1; then
    Fail "cpack -G DEB failed:"
    sed 's/^/  /' "$Work/cpack.log"
    return
  fi
  Deb="$Work/cpack/${Package_Name}_${Version}_$Architecture.deb"
  [ -f "$Deb" ] || { Fail "cpack made no $(basename "$Deb"): $(ls "$Work/cpack")"; return; }

  local Field Want Value
  while read -r Field Want; do
    Value=$(dpkg-deb -f "$Deb" "$Field")
    [ "$Value" = "$Want" ] || Fail "the package's $Field is \"$Value\", not \"$Want\""
  done <<EOF
Package       $Package_Name
Version       $Version
Architecture  $Architecture
Maintainer    $Maintainer
Homepage      $Homepage
Section       utils
Priority      optional
EOF
  [ -n "$(dpkg-deb -f "$Deb" Description | sed -n 2p)" ] || Fail "the package's Description has no long text"
  # The libraries the programs link, found by dpkg-shlibdeps.
  local Depends Library
  Depends=$(dpkg-deb -f "$Deb" Depends)
  for Library in libqt6core6 libqt6gui6 libqt6widgets6 liblzo2-2 libc6 libstdc++6; do
    sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$Depends" | grep -qxF "$Library" ||
      Fail "the package's Depends lacks $Library: $Depends"
  done

  # Its files: those of an install under /usr, owned by root, with their modes, and nothing else.
  dpkg-deb -c "$Deb" >"$Work/contents.txt"
  local Path Mode Permissions
  while read -r Path Mode; do
    [ "$Mode" = 755 ] && Permissions=-rwxr-xr-x || Permissions=-rw-r--r--
    grep -qE "^$Permissions root/root +[0-9]+ [0-9-]+ [0-9:]+ \./usr/$Path\$" "$Work/contents.txt" ||
      Fail "the package lacks ./usr/$Path as $Permissions root/root"
  done < <(Installed_Files)
  while read -r Path; do
    Installed_Files | awk '{print $1}' | grep -qxF "${Path#./usr/}" || Fail "the package holds $Path, which no install makes"
  done < <(awk '$1 !~ /^d/ {print $6}' "$Work/contents.txt")

  # Installed-Size as dpkg-gencontrol counts it: each file in KiB rounded up, 1 for each directory.
  local Counted Stated
  Counted=$(awk '$1 ~ /^d/ {Kib += 1} $1 !~ /^d/ {Kib += int(($3 + 1023) / 1024)} END {print Kib}' "$Work/contents.txt")
  Stated=$(dpkg-deb -f "$Deb" Installed-Size)
  [ "$Stated" = "$Counted" ] || Fail "the package's Installed-Size is $Stated KiB, its files take $Counted KiB"

  # The files unpacked match the package's own checksums, which name every file.
  dpkg-deb -x "$Deb" "$Work/data"
  dpkg-deb -e "$Deb" "$Work/control"
  Output=$(cd "$Work/data" && md5sum --quiet -c "$Work/control/md5sums" 2>&1) || Fail "md5sums do not match: $Output"
  [ "$(wc -l <"$Work/control/md5sums")" = "$(Installed_Files | wc -l)" ] ||
    Fail "md5sums lists $(wc -l <"$Work/control/md5sums") files, the package holds $(Installed_Files | wc -l)"

  # Programs as Debian ships them: stripped, and still working.
  for Program in korvane korvane-gbx; do
    [[ $(file -b "$Work/data/usr/bin/$Program") == *", stripped"* ]] || Fail "the packaged $Program is not stripped"
  done
  "$Work/data/usr/bin/korvane-gbx" info "$Game_Map" >/dev/null 2>&1 ||
    Fail "the packaged korvane-gbx info fails on a game map"

  # Lintian, with every tag shown down to the pedantic and experimental ones, finds nothing to say. It
  # warns on standard error when run as root, as in a container: that line is no finding.
  if ! command -v lintian >/dev/null; then
    Fail "lintian is not installed (scripts/install-deps installs it)"
  else
    Output=$(lintian -EvIL +pedantic "$Deb" 2>"$Work/lintian.log")
    local Status=$?
    if grep -qE '^[EWIPXC]: ' <<<"$Output"; then
      Fail "lintian -EvIL +pedantic reports:$(grep -E '^[EWIPXC]: ' <<<"$Output" | sed 's/^/\n  /')"
    fi
    [ "$Status" -eq 0 ] || Fail "lintian failed ($Status): $(grep -v 'root privileges' "$Work/lintian.log" | head -3)"
  fi

  # apt accepts the package and finds every dependency.
  Output=$(apt-get install --simulate --no-install-recommends "$Deb" 2>&1) ||
    Fail "apt-get install --simulate refuses the package: $(grep -E '^(E|W):' <<<"$Output" | head -3)"
}

case $Mode in
  layout) Check_Layout ;;
  desktop) Check_Desktop ;;
  package) Check_Package ;;
  *)
    echo "usage: check-install.sh FACTS layout|desktop|package" >&2
    exit 2
    ;;
esac

if [ "$Failures" -ne 0 ]; then
  echo "$Mode: $Failures check(s) failed"
  exit 1
fi

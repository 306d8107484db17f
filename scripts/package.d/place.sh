# The finished files go from the work folder into the output folder, each in one rename.

into_place() {
  local file
  if [ ! -e "$out" ]; then
    mv "$work/result" "$out"
  else
    # The same version: each finished file replaces its old copy in one rename, and files of an
    # earlier run that this one did not make (a signature of another build) go.
    for file in "${release_files[@]}"; do
      if [ -e "$work/result/$file" ]; then
        mv -f "$work/result/$file" "$out/$file"
      else
        rm -f "$out/$file"
      fi
    done
  fi
  for file in "${release_files[@]}"; do
    [ -e "$out/$file" ] && printf 'package: %s (%s)\n' "$out/$file" "$(du -h "$out/$file" | cut -f1)"
  done
  return 0
}

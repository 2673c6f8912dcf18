# Sourced by the scripts here. make_input GENERATOR FIXTURES INPUT writes the model of an
# input into the current folder and sets file (in.q3m or in.txt, ZqTXT), kind ("q3m" or
# "txt") and selection ("all", or "grid" for the named selection "grid"):
#   KIND-FACES-SELECTION a grid of modelgrid (wavy-2000-all, flat-200-grid),
#   example-NAME examples/models/NAME.q3m, fixture-NAME NAME.q3m of modelfixtures.
make_input() {
  local generator=$1 fixtures=$2 input=$3 faces here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  case "$input" in
    example-*) cp "$here/../../examples/models/${input#example-}.q3m" in.q3m && file=in.q3m kind=q3m selection=all ;;
    fixture-*) "$fixtures" . && cp "${input#fixture-}.q3m" in.q3m && file=in.q3m kind=q3m selection=all ;;
    *-*-*)
      IFS=- read -r kind faces selection <<< "$input"
      "$generator" in.txt "$faces" "$kind" && file=in.txt kind=txt ;;
    *) echo "unknown input $input"; return 1 ;;
  esac
}

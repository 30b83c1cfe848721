# Shared by any-script.sh and further-job.sh (sourced, not run): the stamp texts they compare,
# a standard-font one and the same kind of stamp in other scripts, and a JSON string for a
# batch job line.

declare -A texts=(
    [standard]="Page %Page of %EndPage, 31.08.2021"
    [cyrillic]="Страница %Page из %EndPage, 31.08.2021 г."
    [arabic]="صفحة %Page من %EndPage، ٣١/٠٨/٢٠٢١"
    [cjk]="承認済み 東京 %Page/%EndPage"
    [mixed]="Łódź Привет 中文 مرحبا %Page"
)
cases=(standard cyrillic arabic cjk mixed)

# The JSON text of a string, for a job line.
json_string() {
    python3 -c 'import json, sys; print(json.dumps(sys.argv[1], ensure_ascii=False))' "$1"
}

#!/usr/bin/env bash
# Signs release files in place with an Authenticode SHA-256 signature (osslsigncode): the program,
# DLLs and MSI packages alike. A file signed before gets the new signature instead of the old one;
# a SHA256SUMS beside a signed file gets its new digest.
set -euo pipefail

usage() {
  cat >&2 <<'USAGE'
usage: bash tools/sign.sh --cert CERT.pem --key KEY.pem [--pass-file FILE] [--timestamp URL] FILE...

  --cert CERT.pem   the code-signing certificate, PEM; may be followed by its chain
  --key KEY.pem     its private key, PEM
  --pass-file FILE  the key's passphrase, when it has one (first line of FILE)
  --timestamp URL   an RFC 3161 time-stamp server: the signature then stays valid after the
                    certificate expires
  FILE...           .exe, .dll or .msi files, signed in place
USAGE
  exit 2
}

fail() {
  echo "sign.sh: $*" >&2
  exit 1
}

cert="" key="" pass_file="" timestamp=""
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cert | --key | --pass-file | --timestamp)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "sign.sh: $1 needs a value" >&2; usage; }
      case "$1" in
        --cert) cert="$2" ;;
        --key) key="$2" ;;
        --pass-file) pass_file="$2" ;;
        --timestamp) timestamp="$2" ;;
      esac
      shift 2
      ;;
    -h | --help) usage ;;
    --) shift; files+=("$@"); break ;;
    -*) echo "sign.sh: unknown option $1" >&2; usage ;;
    *) files+=("$1"); shift ;;
  esac
done

[ -n "$cert" ] || { echo "sign.sh: --cert is required" >&2; usage; }
[ -n "$key" ] || { echo "sign.sh: --key is required" >&2; usage; }
[ "${#files[@]}" -gt 0 ] || { echo "sign.sh: no file to sign" >&2; usage; }
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (tools/wine/install-deps.sh)"
command -v openssl >/dev/null || fail "openssl is not installed"

[ -r "$cert" ] || fail "cannot read the certificate $cert"
[ -r "$key" ] || fail "cannot read the key $key"
[ -z "$pass_file" ] || [ -r "$pass_file" ] || fail "cannot read the passphrase file $pass_file"
case "$timestamp" in
  "" | http://* | https://*) ;;
  *) fail "the time-stamp server must be an http:// or https:// URL, not $timestamp" ;;
esac

cert_key=$(openssl x509 -in "$cert" -noout -pubkey 2>/dev/null) ||
  fail "$cert holds no PEM certificate"
key_args=(-in "$key")
[ -z "$pass_file" ] || key_args+=(-passin "file:$pass_file")
own_key=$(openssl pkey "${key_args[@]}" -pubout 2>/dev/null) ||
  fail "cannot read the private key $key (a wrong or missing --pass-file?)"
[ "$cert_key" = "$own_key" ] || fail "the key $key does not belong to the certificate $cert"
# Windows accepts a certificate with no extended key usage, or one that names code signing.
usage_line=$(openssl x509 -in "$cert" -noout -ext extendedKeyUsage 2>/dev/null | tail -n +2)
if [ -n "$usage_line" ] && ! grep -q "Code Signing" <<<"$usage_line"; then
  fail "the certificate $cert is not for code signing (extended key usage:$usage_line)"
fi

for file in "${files[@]}"; do
  [ -f "$file" ] || fail "no such file: $file"
  [ -w "$file" ] || fail "cannot write $file"
done

# The packages' SHA256SUMS lists a file as it was before signing: its line gets the new digest.
update_sums() { # file
  local sums name digest
  sums="$(dirname "$1")/SHA256SUMS"
  name=$(basename "$1")
  [ -f "$sums" ] || return 0
  digest=$(sha256sum <"$1" | cut -d' ' -f1)
  awk -v name="$name" -v digest="$digest" '
      substr($0, 67) == name { print digest "  " name; found = 1; next }
      { print }
      END { exit !found }' "$sums" >"$sums.part" || { rm -f "$sums.part"; return 0; }
  mv -f "$sums.part" "$sums"
  echo "updated $sums"
}

log=$(mktemp /tmp/sarnivox-sign.XXXXXX)
trap 'rm -f "$log" "${partial:-}"' EXIT
for file in "${files[@]}"; do
  partial="$file.signing"
  args=(sign -certs "$cert" -key "$key" -h sha256 -n Sarnivox -in "$file" -out "$partial")
  [ -z "$pass_file" ] || args+=(-readpass "$pass_file")
  [ -z "$timestamp" ] || args+=(-ts "$timestamp")
  rm -f "$partial"
  if ! osslsigncode "${args[@]}" >"$log" 2>&1; then
    # osslsigncode reports every key format it tried first; its own lines say what failed.
    grep -v -e '^[0-9A-F]*:error:' "$log" >&2 || true
    if grep -q "timestamping failed\|HTTP failure" "$log"; then
      fail "$file: the time-stamp server $timestamp did not answer; $file is unchanged"
    fi
    fail "$file: osslsigncode could not sign it (not a PE image or an MSI?); it is unchanged"
  fi
  chmod --reference="$file" "$partial"
  mv -f "$partial" "$file"
  echo "signed $file"
  update_sums "$file"
done

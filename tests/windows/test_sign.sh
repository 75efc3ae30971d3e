#!/usr/bin/env bash
# tools/sign.sh: wrong calls fail with a message that names the fault and leave the file alone;
# right ones leave a SHA-256 signature that verifies. Usage: test_sign.sh PROGRAM.exe
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d /tmp/sarnivox-test-sign.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

certificate() { # name subject extended-key-usage [passphrase]
  local protect=(-nodes)
  [ -z "${4:-}" ] || protect=(-passout "pass:$4")
  openssl req -x509 -newkey rsa:2048 "${protect[@]}" -keyout "$1.key" -out "$1.pem" -days 2 \
    -subj "/CN=$2" -addext "extendedKeyUsage=$3" >/dev/null 2>&1
}
certificate signer "Sarnivox test signer" codeSigning
certificate other "Another signer" codeSigning
certificate server "A web server" serverAuth
certificate locked "Sarnivox locked signer" codeSigning "open sesame"
printf 'open sesame\n' >locked.pass
printf 'wrong\n' >wrong.pass
printf 'not a program\n' >notes.txt
cp "$program" program.exe
original=$(sha256sum program.exe)

failures=0 refused=0
# status  message                             arguments (| separates them)
while IFS=$'\t' read -r want message args; do
  [ -n "$want" ] || continue
  refused=$((refused + 1))
  IFS='|' read -r -a argv <<<"$args"
  status=0
  bash "$repo/tools/sign.sh" "${argv[@]}" >out.txt 2>&1 || status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$message" out.txt; then
    echo "FAIL: sign.sh $args: expected $want and \"$message\", got $status:"
    sed 's/^/  /' out.txt
    failures=$((failures + 1))
  fi
  [ "$(sha256sum program.exe)" = "$original" ] || { echo "FAIL: sign.sh $args changed the program"; failures=$((failures + 1)); cp "$program" program.exe; }
done <<'CASES'
2	--cert is required	program.exe
2	--key is required	--cert|signer.pem|program.exe
2	no file to sign	--cert|signer.pem|--key|signer.key
2	--cert needs a value	--cert
2	unknown option --sha1	--sha1|--cert|signer.pem|--key|signer.key|program.exe
1	cannot read the certificate	--cert|missing.pem|--key|signer.key|program.exe
1	holds no PEM certificate	--cert|notes.txt|--key|signer.key|program.exe
1	does not belong to the certificate	--cert|signer.pem|--key|other.key|program.exe
1	is not for code signing	--cert|server.pem|--key|server.key|program.exe
1	wrong or missing --pass-file	--cert|locked.pem|--key|locked.key|--pass-file|wrong.pass|program.exe
1	no such file: absent.exe	--cert|signer.pem|--key|signer.key|program.exe|absent.exe
1	could not sign it	--cert|signer.pem|--key|signer.key|notes.txt
1	must be an http:// or https:// URL	--cert|signer.pem|--key|signer.key|--timestamp|tsa.example|program.exe
1	did not answer	--cert|signer.pem|--key|signer.key|--timestamp|http://127.0.0.1:9/|program.exe
CASES
# The refused text file must be as it was.
[ "$(cat notes.txt)" = "not a program" ] || { echo "FAIL: notes.txt was changed"; failures=$((failures + 1)); }

verify() { # file certificate
  osslsigncode verify -CAfile "$2" -in "$1" >verify.txt 2>&1 &&
    grep -q "Message digest algorithm  : SHA256" verify.txt &&
    grep -q "Number of verified signatures: 1" verify.txt
}
bash "$repo/tools/sign.sh" --cert signer.pem --key signer.key program.exe >/dev/null
verify program.exe signer.pem || { echo "FAIL: the signed program does not verify"; cat verify.txt; failures=$((failures + 1)); }
# Signing again replaces the signature: one signature, by the new signer.
bash "$repo/tools/sign.sh" --cert locked.pem --key locked.key --pass-file locked.pass program.exe >/dev/null
verify program.exe locked.pem || { echo "FAIL: the re-signed program does not verify"; cat verify.txt; failures=$((failures + 1)); }
grep -q "Subject: /CN=Sarnivox locked signer" verify.txt || { echo "FAIL: the new signer is not the one"; failures=$((failures + 1)); }

# A SHA256SUMS beside the file gets the signed file's digest in its line, and only there.
mkdir sums
cp "$program" sums/Sarnivox.exe
printf 'not a package\n' >sums/other.zip
(cd sums && sha256sum Sarnivox.exe other.zip >SHA256SUMS && cp SHA256SUMS before)
bash "$repo/tools/sign.sh" --cert signer.pem --key signer.key sums/Sarnivox.exe >sign.out
if ! (cd sums && sha256sum --quiet -c SHA256SUMS) || ! grep -q "updated sums/SHA256SUMS" sign.out ||
  [ "$(sed -n 2p sums/SHA256SUMS)" != "$(sed -n 2p sums/before)" ] ||
  [ "$(sed -n 1p sums/SHA256SUMS)" = "$(sed -n 1p sums/before)" ]; then
  echo "FAIL: SHA256SUMS beside the signed file was not brought up to date:"
  cat sign.out sums/before sums/SHA256SUMS
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "sign.sh: $refused refused calls, 3 signatures and the checksums as expected"

#!/usr/bin/env node
// Validates GitHub Actions workflow files against their JSON schema with
// action-validator's own command line (WebAssembly, on this machine's Node,
// with no network), one file at a time, as it takes them.
//
// usage: node action_validator.cjs NODE_MODULES FILE...
//
// Prints one line per problem, "FILE: WHERE: MESSAGE [CODE]", and exits 1 when
// there is any, 0 when there is none, 2 when it could not validate.
//
// The command line answers a problem with exit code 1 and the problems as
// JSON, but a missing file or a crash with exit code 1 too; only the JSON
// tells them apart.
"use strict";

const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");

function commandLine(modules) {
    const home = path.resolve(modules, "@action-validator", "cli");
    const { bin } = JSON.parse(fs.readFileSync(path.join(home, "package.json"), "utf-8"));
    return path.join(home, typeof bin === "string" ? bin : bin["action-validator"]);
}

// A value that fits none of the forms it may take (a job that runs steps, a
// job that calls a workflow; a step that runs a command, a step that uses an
// action) gets the problems of each form. The fault is in the forms it comes
// nearest to, those with the fewest problems; the others only say why the
// value is not of their kind.
function problemsOf(errors) {
    const found = new Set();
    for (const e of errors) {
        if (Array.isArray(e.states) && e.states.length > 0) {
            const forms = e.states.map((state) => problemsOf(state.errors || []));
            const fewest = Math.min(...forms.map((form) => form.size));
            for (const form of forms.filter((form) => form.size === fewest)) for (const p of form) found.add(p);
        } else {
            const where = e.location ? `${e.location.line}:${e.location.column}` : e.path || "/";
            found.add(`${where}: ${e.detail || e.title} [${e.code}]`);
        }
    }
    return found;
}

function validate(cli, file) {
    const run = spawnSync(process.execPath, [cli, file], { encoding: "utf-8" });
    if (run.error) throw run.error;
    if (run.status === 0) return [];
    let result;
    try {
        result = JSON.parse(run.stderr);
    } catch {
        result = null;
    }
    const errors = result && Array.isArray(result.errors) ? result.errors : [];
    if (run.status !== 1 || errors.length === 0) {
        const said = `${run.stderr}${run.stdout}`.trim() || "nothing";
        throw new Error(`${file}: exit code ${run.status ?? run.signal}, said: ${said}`);
    }
    return [...problemsOf(errors)];
}

function main() {
    const [modules, ...files] = process.argv.slice(2);
    if (!modules || files.length === 0) {
        console.error("usage: node action_validator.cjs NODE_MODULES FILE...");
        return 2;
    }
    const cli = commandLine(modules);
    let problems = 0;
    for (const file of files) {
        for (const problem of validate(cli, file)) {
            console.log(`${file}: ${problem}`);
            problems++;
        }
    }
    return problems ? 1 : 0;
}

try {
    process.exit(main());
} catch (error) {
    console.error(`action-validator: ${error.message}`);
    process.exit(2);
}
